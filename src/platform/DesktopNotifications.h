#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

typedef struct _GAsyncResult GAsyncResult;
typedef struct _GCancellable GCancellable;
typedef struct _GDBusConnection GDBusConnection;
typedef struct _GObject GObject;

/// Shows messages as desktop notifications (org.freedesktop.Notifications on the session bus),
/// which tell the user without taking the keyboard from what they are doing. Where no
/// notification server runs, says so to whoever asked, who shows the message another way.
class DesktopNotifications
{
public:
    /// `appId`: the desktop entry's id, whose icon the server shows beside each message.
    explicit DesktopNotifications(std::string appId);
    ~DesktopNotifications();
    DesktopNotifications(const DesktopNotifications&) = delete;
    DesktopNotifications& operator=(const DesktopNotifications&) = delete;

    /// Shows `body` under `summary`. `refused` runs when no notification server takes the
    /// message: at once when there is no session bus, later on the main loop otherwise.
    void Show(const std::string& summary, const std::string& body, std::function<void()> refused);

private:
    struct Message
    {
        std::string summary;
        std::string body;
        std::function<void()> refused;
    };

    static void OnConnected(GObject* source, GAsyncResult* result, void* self);
    static void OnAnswer(GObject* source, GAsyncResult* result, void* message);
    void Send(Message message);

    std::string appId;
    GCancellable* cancellable;
    GDBusConnection* connection = nullptr;
    bool connecting = false;
    /// Messages that wait for the connection.
    std::vector<Message> waiting;
};
