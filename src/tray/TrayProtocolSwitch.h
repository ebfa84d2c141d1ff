#pragma once

#include "platform/GLibPtr.h"

#include <wx/bmpbndl.h>
#include <wx/string.h>
#include <wx/timer.h>

#include <memory>

class MainTaskBarIcon;
class StatusNotifierItem;
typedef struct _GAsyncResult GAsyncResult;
typedef struct _GCancellable GCancellable;
typedef struct _GDBusConnection GDBusConnection;

/// Shows the tray icon through the protocol the desktop speaks: as a StatusNotifierItem while a
/// StatusNotifierWatcher on the session bus reports a host, otherwise as wx's XEmbed icon. It
/// follows hosts that start or stop later, so that exactly one icon shows, and tells the user
/// once when neither kind of tray has shown up a while after the start.
class TrayProtocolSwitch
{
public:
    /// How long after the start a missing tray counts as no tray at all (a panel started at
    /// log-on may come up after Norvale).
    static constexpr int noTrayDelayMs = 10000;

    explicit TrayProtocolSwitch(MainTaskBarIcon& icon);
    ~TrayProtocolSwitch();
    TrayProtocolSwitch(const TrayProtocolSwitch&) = delete;
    TrayProtocolSwitch& operator=(const TrayProtocolSwitch&) = delete;

    void SetIcon(const wxBitmapBundle& image, const wxString& tooltip);

private:
    enum class Protocol
    {
        Undecided,
        XEmbed,
        StatusNotifier,
    };

    static void OnConnected(GObject* source, GAsyncResult* result, void* self);
    static void OnConnectionClosed(GDBusConnection* connection, gboolean vanished, GError* error,
                                   void* self);
    static void OnWatcherAppeared(GDBusConnection* connection, const char* name,
                                  const char* owner, void* self);
    static void OnWatcherVanished(GDBusConnection* connection, const char* name, void* self);
    static void OnWatcherSignal(GDBusConnection* connection, const char* sender,
                                const char* path, const char* interface, const char* signal,
                                GVariant* parameters, void* self);
    static void OnHostAnswer(GObject* source, GAsyncResult* result, void* self);

    void StartStatusNotifier(GDBusConnection* bus);
    void AskForHost();
    void UseStatusNotifier();
    void UseXEmbed();
    void WarnWithoutTray();
    void OnNoTrayTimer(wxTimerEvent& event);

    void Activate();
    void SecondaryActivate();
    void ContextMenu();
    void MenuClicked(int id);

    MainTaskBarIcon& icon;
    wxBitmapBundle image;
    wxString tooltip;
    bool hasImage = false;
    Protocol protocol = Protocol::Undecided;
    bool watcherRuns = false;
    bool warned = false;

    GObjectPtr<GCancellable> cancellable;
    GObjectPtr<GDBusConnection> connection;
    std::unique_ptr<StatusNotifierItem> item;
    unsigned long closedHandler = 0;
    unsigned watch = 0;
    unsigned watcherSignals = 0;
    wxTimer noTrayTimer;
};
