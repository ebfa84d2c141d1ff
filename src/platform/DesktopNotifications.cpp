/*
 * Sends desktop notifications over a private session bus connection that is opened on the first
 * message needing it. Messages queue while the connection is being made, then go out together, or
 * have their refused callbacks run if it fails. Later messages are sent directly. All calls are
 * asynchronous and share one cancellable, which the destructor cancels so that late answers
 * neither touch the object nor run a callback.
 */
#include "platform/DesktopNotifications.h"

#include "platform/SessionBus.h"

#include <gio/gio.h>

namespace
{
/// What a message needs once its answer comes: the notifications may be gone by then.
struct Sent
{
    // Holds a reference of its own, taken in Send and dropped in OnAnswer.
    GCancellable* cancellable;
    std::function<void()> refused;
};
} // namespace

DesktopNotifications::DesktopNotifications(std::string appId)
    : appId(std::move(appId)), cancellable(g_cancellable_new())
{
}

DesktopNotifications::~DesktopNotifications()
{
    // Cancelled before anything is released: a pending OnConnected holds a bare pointer to this
    // object and relies on the cancelled error to leave it alone.
    g_cancellable_cancel(cancellable);
    g_object_unref(cancellable);
    if (connection != nullptr)
    {
        g_dbus_connection_close(connection, nullptr, nullptr, nullptr);
        g_object_unref(connection);
    }
}

void DesktopNotifications::Show(const std::string& summary, const std::string& body,
                                std::function<void()> refused)
{
    Message message{summary, body, std::move(refused)};
    if (connection != nullptr)
    {
        Send(std::move(message));
        return;
    }
    // Without a bus known, finding one would start one: there is no server to ask.
    if (!SessionBusKnown())
    {
        message.refused();
        return;
    }
    // Queued before the connecting check, so messages shown during one attempt share it and keep
    // their order.
    waiting.push_back(std::move(message));
    if (connecting)
        return;
    connecting = true;
    g_autoptr(GError) error = nullptr;
    // On failure the address is null and a path that cannot connect stands in, so the failure
    // reaches the queue through OnConnected.
    g_autofree char* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    // A connection of its own rather than GLib's shared one, whose end would end the program.
    g_dbus_connection_new_for_address(
        address != nullptr ? address : "unix:path=/nonexistent",
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, cancellable, &DesktopNotifications::OnConnected, this);
}

void DesktopNotifications::OnConnected(GObject*, GAsyncResult* result, void* self)
{
    g_autoptr(GError) error = nullptr;
    GDBusConnection* bus = g_dbus_connection_new_for_address_finish(result, &error);
    // Must come before self is used, since the object may already be destroyed.
    if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED))
        return;
    auto* notifications = static_cast<DesktopNotifications*>(self);
    notifications->connecting = false;
    notifications->connection = bus;
    std::vector<Message> waiting;
    // The queue is emptied first, so a refused callback that calls Show adds to a fresh vector,
    // not the one being walked.
    waiting.swap(notifications->waiting);
    for (Message& message : waiting)
    {
        if (bus != nullptr)
            notifications->Send(std::move(message));
        else
            message.refused();
    }
}

void DesktopNotifications::Send(Message message)
{
    GVariantBuilder hints;
    g_variant_builder_init(&hints, G_VARIANT_TYPE("a{sv}"));
    g_variant_builder_add(&hints, "{sv}", "desktop-entry", g_variant_new_string(appId.c_str()));
    // The floating tuple takes in the hints builder and is itself taken over by the call, so
    // neither is freed here.
    GVariant* parameters =
        g_variant_new("(susss@asa{sv}i)", "Norvale", 0u, appId.c_str(), message.summary.c_str(),
                      message.body.c_str(), g_variant_new_strv(nullptr, 0), &hints, -1);
    g_object_ref(cancellable);
    // Never started for the message: a server that is not running has nothing to show it on.
    g_dbus_connection_call(connection, "org.freedesktop.Notifications",
                           "/org/freedesktop/Notifications", "org.freedesktop.Notifications",
                           "Notify", parameters, G_VARIANT_TYPE("(u)"),
                           G_DBUS_CALL_FLAGS_NO_AUTO_START, 5000, cancellable,
                           &DesktopNotifications::OnAnswer,
                           new Sent{cancellable, std::move(message.refused)});
}

void DesktopNotifications::OnAnswer(GObject* source, GAsyncResult* result, void* message)
{
    std::unique_ptr<Sent> sent(static_cast<Sent*>(message));
    g_autoptr(GError) error = nullptr;
    g_autoptr(GVariant) answer =
        g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
    // Read before the reference is dropped. A cancelled call also has no answer, but must stay
    // silent because its sender is gone.
    const bool cancelled = g_cancellable_is_cancelled(sent->cancellable);
    g_object_unref(sent->cancellable);
    if (answer == nullptr && !cancelled)
        sent->refused();
}
