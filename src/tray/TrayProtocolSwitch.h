#pragma once

#include "platform/GLibPtr.h"

#include <wx/bmpbndl.h>
#include <wx/string.h>

#include <chrono>
#include <memory>

class MainTaskBarIcon;
class ShownWindowsWait;
class StatusIconMiddleClick;
class StatusNotifierItem;
typedef struct _GAsyncResult GAsyncResult;
typedef struct _GCancellable GCancellable;
typedef struct _GDBusConnection GDBusConnection;

/// Shows the tray icon through the protocol the desktop speaks: as a StatusNotifierItem while a
/// StatusNotifierWatcher on the session bus reports a host, otherwise as wx's XEmbed icon. It
/// follows hosts that start or stop later, so that exactly one icon shows.
class TrayProtocolSwitch
{
public:
    explicit TrayProtocolSwitch(MainTaskBarIcon& icon);
    ~TrayProtocolSwitch();
    TrayProtocolSwitch(const TrayProtocolSwitch&) = delete;
    TrayProtocolSwitch& operator=(const TrayProtocolSwitch&) = delete;

    void SetIcon(const wxBitmapBundle& image, const wxString& tooltip);
    void SetTooltip(const wxString& tooltip);
    /// Whether a tray host of either kind is there to show the icon.
    bool IsShown() const;
    /// Whether the protocol is chosen: the session bus has been asked for a host, or there is
    /// none to ask.
    bool IsDecided() const { return protocol != Protocol::Undecided; }

private:
    enum class Protocol
    {
        Undecided,
        XEmbed,
        StatusNotifier,
    };

    static constexpr std::chrono::milliseconds notesShownLimit{500};

    static gboolean StartLookup(void* self);
    static void OnAddressFound(GObject* source, GAsyncResult* result, void* self);
    static void OnConnected(GObject* source, GAsyncResult* result, void* self);
    static void OnConnectionClosed(GDBusConnection* connection, gboolean vanished, GError* error,
                                   void* self);
    static void OnWatcherAppeared(GDBusConnection* connection, const char* name, const char* owner,
                                  void* self);
    static void OnWatcherVanished(GDBusConnection* connection, const char* name, void* self);
    static void OnWatcherSignal(GDBusConnection* connection, const char* sender, const char* path,
                                const char* interface, const char* signal, GVariant* parameters,
                                void* self);
    static void OnHostAnswer(GObject* source, GAsyncResult* result, void* self);

    void LookUpAddress();
    void StartStatusNotifier(GDBusConnection* bus);
    void AskForHost();
    void UseStatusNotifier();
    void UseXEmbed();

    void Activate(std::chrono::steady_clock::time_point at);
    /// A middle click, from either kind of tray.
    void SecondaryActivate();
    void ContextMenu();
    void MenuClicked(int id);

    MainTaskBarIcon& icon;
    wxBitmapBundle image;
    wxString tooltip;
    bool hasImage = false;
    Protocol protocol = Protocol::Undecided;
    bool watcherRuns = false;
    /// A registration with the watcher is on its way.
    bool registering = false;

    unsigned lookupStart = 0;
    std::unique_ptr<ShownWindowsWait> notesShown;
    GObjectPtr<GCancellable> cancellable;
    GObjectPtr<GDBusConnection> connection;
    std::unique_ptr<StatusNotifierItem> item;
    /// Heard once the XEmbed icon is made.
    std::unique_ptr<StatusIconMiddleClick> middleClick;
    unsigned long closedHandler = 0;
    unsigned watch = 0;
    unsigned watcherSignals = 0;
};
