#include "tray/TrayProtocolSwitch.h"

#include "platform/SessionBus.h"
#include "platform/ShownWindowsWait.h"
#include "platform/StatusIconMiddleClick.h"
#include "tray/MainTaskBarIcon.h"
#include "tray/StatusNotifierItem.h"

#include <wx/menu.h>

#include <gio/gio.h>

#include <cstdio>

namespace
{
const char* const watcherName = "org.kde.StatusNotifierWatcher";
const char* const watcherPath = "/StatusNotifierWatcher";
} // namespace

TrayProtocolSwitch::TrayProtocolSwitch(MainTaskBarIcon& icon)
    : icon(icon), cancellable(g_cancellable_new())
{
    // Without a bus, finding one means GLib starting it through dbus-launch: a fork of this
    // process and a second program, which would hold up the window manager putting the notes on
    // the screen. There the lookup waits for the notes to be mapped; the tray icon can wait that
    // long, though not for ever. It is watched from now, before the first note is shown.
    if (!SessionBusKnown())
        notesShown = std::make_unique<ShownWindowsWait>();
    // Either way the notes come first: the lookup starts once the start-up has built them and
    // the event loop is free, and runs beside it.
    lookupStart = g_idle_add(&TrayProtocolSwitch::StartLookup, this);
}

gboolean TrayProtocolSwitch::StartLookup(void* self)
{
    auto* tray = static_cast<TrayProtocolSwitch*>(self);
    tray->lookupStart = 0;
    if (tray->notesShown)
        tray->notesShown->Wait(notesShownLimit, [tray] { tray->LookUpAddress(); });
    else
        tray->LookUpAddress();
    return G_SOURCE_REMOVE;
}

void TrayProtocolSwitch::LookUpAddress()
{
    GTask* lookup =
        g_task_new(nullptr, cancellable.get(), &TrayProtocolSwitch::OnAddressFound, this);
    g_task_run_in_thread(
        lookup,
        [](GTask* task, void*, void*, GCancellable* cancel)
        {
            GError* error = nullptr;
            if (char* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, cancel, &error))
                g_task_return_pointer(task, address, g_free);
            else
                g_task_return_error(task, error);
        });
    g_object_unref(lookup);
}

TrayProtocolSwitch::~TrayProtocolSwitch()
{
    if (lookupStart != 0)
        g_source_remove(lookupStart);
    notesShown.reset();
    g_cancellable_cancel(cancellable.get());
    if (watch != 0)
        g_bus_unwatch_name(watch);
    item.reset();
    if (connection)
    {
        if (watcherSignals != 0)
            g_dbus_connection_signal_unsubscribe(connection.get(), watcherSignals);
        if (closedHandler != 0)
            g_signal_handler_disconnect(connection.get(), closedHandler);
        g_dbus_connection_close(connection.get(), nullptr, nullptr, nullptr);
    }
}

void TrayProtocolSwitch::SetIcon(const wxBitmapBundle& image, const wxString& tooltip)
{
    this->image = image;
    this->tooltip = tooltip;
    hasImage = true;
    if (item)
        item->SetIcon(image, tooltip);
    if (protocol == Protocol::XEmbed)
        icon.wxTaskBarIcon::SetIcon(image, tooltip);
}

void TrayProtocolSwitch::SetTooltip(const wxString& text)
{
    if (hasImage)
        SetIcon(image, text);
    else
        tooltip = text;
}

bool TrayProtocolSwitch::IsShown() const
{
    return protocol == Protocol::StatusNotifier ||
           (protocol == Protocol::XEmbed && wxTaskBarIcon::IsAvailable());
}

void TrayProtocolSwitch::OnAddressFound(GObject*, GAsyncResult* result, void* self)
{
    g_autoptr(GError) error = nullptr;
    g_autofree char* address = static_cast<char*>(g_task_propagate_pointer(G_TASK(result), &error));
    // A cancelled lookup's switch may be gone already.
    if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED))
        return;
    auto* tray = static_cast<TrayProtocolSwitch*>(self);
    if (address == nullptr)
    {
        tray->UseXEmbed();
        return;
    }
    // A connection of our own rather than GLib's shared one: it closes with the tray icon, and
    // the end of the session bus never ends the program.
    g_dbus_connection_new_for_address(
        address,
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, tray->cancellable.get(), &TrayProtocolSwitch::OnConnected, tray);
}

void TrayProtocolSwitch::OnConnected(GObject*, GAsyncResult* result, void* self)
{
    g_autoptr(GError) error = nullptr;
    GDBusConnection* bus = g_dbus_connection_new_for_address_finish(result, &error);
    // A cancelled connection's switch may be gone already.
    if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED))
        return;
    auto* tray = static_cast<TrayProtocolSwitch*>(self);
    if (bus == nullptr)
        tray->UseXEmbed();
    else
        tray->StartStatusNotifier(bus);
}

void TrayProtocolSwitch::StartStatusNotifier(GDBusConnection* bus)
{
    connection.reset(bus);
    closedHandler =
        g_signal_connect(bus, "closed", G_CALLBACK(&TrayProtocolSwitch::OnConnectionClosed), this);
    // A host that registers or leaves later is announced by the watcher.
    watcherSignals = g_dbus_connection_signal_subscribe(
        bus, watcherName, watcherName, nullptr, watcherPath, nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
        &TrayProtocolSwitch::OnWatcherSignal, this, nullptr);
    watch = g_bus_watch_name_on_connection(bus, watcherName, G_BUS_NAME_WATCHER_FLAGS_NONE,
                                           &TrayProtocolSwitch::OnWatcherAppeared,
                                           &TrayProtocolSwitch::OnWatcherVanished, this, nullptr);
}

void TrayProtocolSwitch::OnConnectionClosed(GDBusConnection*, gboolean, GError*, void* self)
{
    auto* tray = static_cast<TrayProtocolSwitch*>(self);
    tray->watcherRuns = false;
    tray->UseXEmbed();
}

void TrayProtocolSwitch::OnWatcherAppeared(GDBusConnection*, const char*, const char*, void* self)
{
    auto* tray = static_cast<TrayProtocolSwitch*>(self);
    tray->watcherRuns = true;
    tray->AskForHost();
}

void TrayProtocolSwitch::OnWatcherVanished(GDBusConnection*, const char*, void* self)
{
    auto* tray = static_cast<TrayProtocolSwitch*>(self);
    tray->watcherRuns = false;
    tray->UseXEmbed();
}

void TrayProtocolSwitch::OnWatcherSignal(GDBusConnection*, const char*, const char*, const char*,
                                         const char* signal, GVariant*, void* self)
{
    // StatusNotifierHostRegistered, or StatusNotifierHostUnregistered where a watcher has it.
    if (g_str_has_prefix(signal, "StatusNotifierHost"))
        static_cast<TrayProtocolSwitch*>(self)->AskForHost();
}

void TrayProtocolSwitch::AskForHost()
{
    g_dbus_connection_call(
        connection.get(), watcherName, watcherPath, "org.freedesktop.DBus.Properties", "Get",
        g_variant_new("(ss)", watcherName, "IsStatusNotifierHostRegistered"), G_VARIANT_TYPE("(v)"),
        G_DBUS_CALL_FLAGS_NONE, -1, cancellable.get(), &TrayProtocolSwitch::OnHostAnswer, this);
}

void TrayProtocolSwitch::OnHostAnswer(GObject* source, GAsyncResult* result, void* self)
{
    g_autoptr(GError) error = nullptr;
    g_autoptr(GVariant) reply =
        g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
    if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED))
        return;
    auto* tray = static_cast<TrayProtocolSwitch*>(self);
    bool hostRegistered = false;
    if (reply != nullptr)
    {
        g_autoptr(GVariant) value = nullptr;
        g_variant_get(reply, "(v)", &value);
        hostRegistered =
            g_variant_is_of_type(value, G_VARIANT_TYPE_BOOLEAN) && g_variant_get_boolean(value);
    }
    // An answer that comes after the watcher has gone is stale.
    if (hostRegistered && tray->watcherRuns)
        tray->UseStatusNotifier();
    else
        tray->UseXEmbed();
}

void TrayProtocolSwitch::UseStatusNotifier()
{
    // A watcher that appears announces its host too, so the question comes twice: one
    // registration is enough (and a second one is a second icon in some panels).
    if (protocol == Protocol::StatusNotifier || registering)
        return;
    // Made only once a host is there to show it: its icon pixmaps cost a little at start-up.
    if (!item)
    {
        item = std::make_unique<StatusNotifierItem>(connection.get(),
                                                    StatusNotifierItem::Actions{
                                                        [this](auto at) { Activate(at); },
                                                        [this] { SecondaryActivate(); },
                                                        [this] { ContextMenu(); },
                                                        [this]
                                                        {
                                                            std::unique_ptr<wxMenu> menu(
                                                                icon.CreatePopupMenu());
                                                            return DescribeMenu(*menu);
                                                        },
                                                        [this](int id) { MenuClicked(id); },
                                                    });
        if (hasImage)
            item->SetIcon(image, tooltip);
    }
    // Needed again whenever the tray fell back to XEmbed: the watcher restarted, or its host
    // left and came back.
    registering = true;
    item->Register(
        [this](bool taken)
        {
            registering = false;
            if (!taken || !watcherRuns)
            {
                UseXEmbed();
                return;
            }
            protocol = Protocol::StatusNotifier;
            icon.wxTaskBarIcon::RemoveIcon();
        });
}

void TrayProtocolSwitch::UseXEmbed()
{
    const bool firstChoice = protocol == Protocol::Undecided;
    protocol = Protocol::XEmbed;
    // A registration still on its way went to a watcher or host that has gone; the next one
    // replaces it.
    registering = false;
    if (hasImage && !icon.IsIconInstalled())
        icon.wxTaskBarIcon::SetIcon(image, tooltip);
    if (!middleClick || !middleClick->IsListening())
        middleClick = std::make_unique<StatusIconMiddleClick>([this] { SecondaryActivate(); });
    if (firstChoice && !wxTaskBarIcon::IsAvailable())
        std::fputs("norvale: no notification area (system tray) is running; the icon will "
                   "appear once one starts.\n",
                   stderr);
}

void TrayProtocolSwitch::Activate(std::chrono::steady_clock::time_point at)
{
    // The commands may open windows, so they run from the event loop rather than inside the
    // D-Bus call.
    icon.CallAfter(
        [this, at]
        {
            icon.Press(at);
            item->RefreshMenu();
        });
}

void TrayProtocolSwitch::SecondaryActivate()
{
    // StatusNotifierItem hosts tell a double-click as two Activates, never as this.
    icon.CallAfter(
        [this]
        {
            icon.RunCommand(ID_ALL_NOTES);
            if (item)
                item->RefreshMenu();
        });
}

void TrayProtocolSwitch::ContextMenu()
{
    icon.CallAfter(
        [this]
        {
            icon.ShowMenu();
            item->RefreshMenu();
        });
}

void TrayProtocolSwitch::MenuClicked(int id)
{
    icon.CallAfter(
        [this, id]
        {
            // A host may send a click on an item the menu shows as unavailable.
            if (icon.RunCommand(id))
                item->RefreshMenu();
        });
}
