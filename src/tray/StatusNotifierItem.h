#pragma once

#include "platform/GLibPtr.h"
#include "tray/DBusMenu.h"

#include <wx/bmpbndl.h>
#include <wx/string.h>

#include <cstdint>
#include <chrono>
#include <functional>
#include <memory>
#include <vector>

class IconThemeWatch;
class wxImage;
typedef struct _GAsyncResult GAsyncResult;
typedef struct _GCancellable GCancellable;
typedef struct _GlueStatusNotifierItem GlueStatusNotifierItem;

/// The pixels of `image` as the StatusNotifierItem protocol carries them: ARGB32, each pixel's
/// alpha, red, green and blue bytes in that order (network byte order), row by row.
std::vector<std::uint8_t> ToNetworkArgb(const wxImage& image);

/// The tray icon as an org.kde.StatusNotifierItem on a D-Bus connection, with its menu as a
/// DBusMenu. A host shows it once it is registered with the StatusNotifierWatcher.
class StatusNotifierItem
{
public:
    /// What the item does when the host passes on the user's clicks. They are called after the
    /// host has had its answer, from inside a D-Bus callback.
    struct Actions
    {
        /// A press, with the time its call reached the program.
        std::function<void(std::chrono::steady_clock::time_point)> activate;
        std::function<void()> secondaryActivate;
        std::function<void()> contextMenu;
        std::function<std::vector<DBusMenuItem>()> describeMenu;
        std::function<void(int id)> menuClicked;
    };

    /// The theme icon a host shows in place of the pixmaps when the icon theme has it.
    static const char* const iconName;
    /// The pixel sizes of the pixmaps offered to hosts; each picks the one that fits its panel.
    static const int pixmapSizes[];

    /// The connection must outlive the item.
    StatusNotifierItem(GDBusConnection* connection, Actions actions);
    ~StatusNotifierItem();
    StatusNotifierItem(const StatusNotifierItem&) = delete;
    StatusNotifierItem& operator=(const StatusNotifierItem&) = delete;

    void SetIcon(const wxBitmapBundle& icon, const wxString& tooltip);
    /// Asks the watcher to show the item; `done` learns whether it took it. A later call
    /// supersedes an earlier one that has not been answered yet.
    void Register(std::function<void(bool)> done);
    /// Brings the host's copy of the menu up to date.
    void RefreshMenu();

private:
    // The methods of the protocol, as the generated skeleton passes them on.
    static int OnActivate(GlueStatusNotifierItem* skeleton, GDBusMethodInvocation* invocation,
                          int x, int y, StatusNotifierItem* self);
    static int OnSecondaryActivate(GlueStatusNotifierItem* skeleton,
                                   GDBusMethodInvocation* invocation, int x, int y,
                                   StatusNotifierItem* self);
    static int OnContextMenu(GlueStatusNotifierItem* skeleton, GDBusMethodInvocation* invocation,
                             int x, int y, StatusNotifierItem* self);
    static int OnScroll(GlueStatusNotifierItem* skeleton, GDBusMethodInvocation* invocation,
                        int delta, const char* orientation, StatusNotifierItem* self);
    static void OnRegistered(GObject* watcher, GAsyncResult* result, void* self);
    /// Names the theme's icon when the theme has it; true when that changed.
    bool UpdateIconName();
    /// Tells the hosts when the theme's icon came or went.
    void OnIconThemeChanged();

    GDBusConnection* connection;
    Actions actions;
    class Arrivals;
    /// When each call of Activate reached the connection, for the double-click: the program
    /// may get to the call only much later, busy with the press before it.
    Arrivals* arrivals = nullptr;
    unsigned filter = 0;
    DBusMenu menu;
    GlueStatusNotifierItem* skeleton;
    std::unique_ptr<IconThemeWatch> iconThemeWatch;
    GObjectPtr<GCancellable> pendingRegistration;
    std::function<void(bool)> registered;
};
