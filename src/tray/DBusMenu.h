#pragma once

#include <wx/string.h>

#include <functional>
#include <vector>

class wxMenu;
typedef struct _GDBusConnection GDBusConnection;
typedef struct _GDBusMethodInvocation GDBusMethodInvocation;
typedef struct _GVariant GVariant;
typedef struct _GlueDBusMenu GlueDBusMenu;

/// One entry of a menu as the D-Bus menu protocol describes it.
struct DBusMenuItem
{
    int id = 0; ///< the command id; separators get small numbers of their own
    bool separator = false;
    wxString label; ///< "_" stands before the access letter
    bool checkable = false;
    bool checked = false;
    bool enabled = true;

    bool operator==(const DBusMenuItem& other) const;
    bool operator!=(const DBusMenuItem& other) const { return !(*this == other); }
};

/// The items of `menu` in their order, with the state of their check marks as they are now.
std::vector<DBusMenuItem> DescribeMenu(const wxMenu& menu);

/// A menu label in wx's form ("&" before the access letter, "&&" for an ampersand) in the D-Bus
/// menu's form ("_" before the access letter, "__" for an underscore).
wxString ToDBusMenuLabel(const wxString& label);

/// Serves a menu as com.canonical.dbusmenu, the menu a StatusNotifierItem host shows for the
/// item. The menu is read through `describe` whenever it may have changed; a chosen item is
/// passed to `clicked` after the host has had its answer.
class DBusMenu
{
public:
    DBusMenu(GDBusConnection* connection, const char* path,
             std::function<std::vector<DBusMenuItem>()> describe,
             std::function<void(int id)> clicked);
    ~DBusMenu();
    DBusMenu(const DBusMenu&) = delete;
    DBusMenu& operator=(const DBusMenu&) = delete;

    /// Reads the menu afresh and tells the host what changed; true when anything did.
    bool Refresh();

private:
    // The methods of the protocol, as the generated skeleton passes them on.
    static int OnGetLayout(GlueDBusMenu* skeleton, GDBusMethodInvocation* invocation, int parent,
                           int depth, const char* const* names, DBusMenu* self);
    static int OnGetGroupProperties(GlueDBusMenu* skeleton, GDBusMethodInvocation* invocation,
                                    GVariant* ids, const char* const* names, DBusMenu* self);
    static int OnGetProperty(GlueDBusMenu* skeleton, GDBusMethodInvocation* invocation, int id,
                             const char* name, DBusMenu* self);
    static int OnEvent(GlueDBusMenu* skeleton, GDBusMethodInvocation* invocation, int id,
                       const char* event, GVariant* data, unsigned timestamp, DBusMenu* self);
    static int OnEventGroup(GlueDBusMenu* skeleton, GDBusMethodInvocation* invocation,
                            GVariant* events, DBusMenu* self);
    static int OnAboutToShow(GlueDBusMenu* skeleton, GDBusMethodInvocation* invocation, int id,
                             DBusMenu* self);
    static int OnAboutToShowGroup(GlueDBusMenu* skeleton, GDBusMethodInvocation* invocation,
                                  GVariant* ids, DBusMenu* self);
    const DBusMenuItem* Find(int id) const;
    /// Whether the host asked for `event` on an item that exists; a click is run afterwards.
    bool TakeEvent(int id, const char* event, bool& clickedItem);

    std::function<std::vector<DBusMenuItem>()> describe;
    std::function<void(int id)> clicked;
    std::vector<DBusMenuItem> items;
    unsigned revision = 1;
    GlueDBusMenu* skeleton;
};
