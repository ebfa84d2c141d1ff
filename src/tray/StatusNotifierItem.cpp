/*
 * Offers the tray icon to the desktop as a StatusNotifierItem object on a D-Bus connection. The
 * constructor fills the skeleton's properties and exports it; Register then announces it to the
 * watcher and passes the outcome to a callback. Later changes of icon, tooltip or theme are
 * written to the properties first and signalled afterwards. Calls from the host come back as
 * signals of the skeleton, are answered, and then run the matching action. A message filter on
 * GDBus's thread notes when each Activate call arrives, and the main loop looks that time up by
 * the message's serial.
 */
#include "tray/StatusNotifierItem.h"

#include "platform/IconTheme.h"
#include "tray/TrayGlue.h"

#include <wx/image.h>

#include <gio/gio.h>

#include <deque>
#include <mutex>
#include <utility>

namespace
{
const char* const itemPath = "/StatusNotifierItem";
const char* const menuPath = "/MenuBar";

// An empty list of pixmaps, returned as a floating reference that the receiving setter or
// g_variant_new takes over, so callers free nothing.
GVariant* NoPixmaps()
{
    return g_variant_new_array(G_VARIANT_TYPE("(iiay)"), nullptr, 0);
}

GVariant* ToolTip(const wxString& text)
{
    // The "@" takes a finished GVariant as it is. The cast is needed because a variadic call would
    // not turn wx's buffer object into a plain pointer; the buffer lives until the end of the
    // statement, and GVariant copies the text.
    return g_variant_new("(s@a(iiay)ss)", "", NoPixmaps(), "Norvale",
                         static_cast<const char*>(text.utf8_str()));
}
} // namespace

/// Arrival times of Activate calls by their serial, noted on GDBus's thread as each message
/// comes in and taken on the main loop.
class StatusNotifierItem::Arrivals
{
public:
    using Time = std::chrono::steady_clock::time_point;

    // Sees the connection's messages in both directions, so it picks out incoming Activate calls
    // on this item's path. Returning the message unchanged lets GDBus deliver it as usual.
    static GDBusMessage* Filter(GDBusConnection*, GDBusMessage* message, gboolean incoming,
                                gpointer self)
    {
        if (incoming && g_dbus_message_get_message_type(message) == G_DBUS_MESSAGE_TYPE_METHOD_CALL &&
            g_strcmp0(g_dbus_message_get_member(message), "Activate") == 0 &&
            g_strcmp0(g_dbus_message_get_path(message), itemPath) == 0)
            static_cast<Arrivals*>(self)->Note(g_dbus_message_get_serial(message));
        return message;
    }

    /// When the call `serial` arrived; now when it was not noted.
    Time Take(guint32 serial)
    {
        // Note runs on another thread, so both hold the lock while they touch the queue.
        std::lock_guard<std::mutex> hold(lock);
        for (auto at = noted.begin(); at != noted.end(); ++at)
            if (at->first == serial)
            {
                const Time arrived = at->second;
                // Each time is handed out once, so a serial that comes round again cannot find an
                // old entry. The loop must end here, as erasing makes its iterator invalid.
                noted.erase(at);
                return arrived;
            }
        return std::chrono::steady_clock::now();
    }

private:
    // Keeps the 16 newest entries: a 17th pushes out the oldest. If that call is handled after
    // all, Take falls back to the current time.
    void Note(guint32 serial)
    {
        std::lock_guard<std::mutex> hold(lock);
        noted.emplace_back(serial, std::chrono::steady_clock::now());
        // A few at most wait at any time; more means calls that never reached the item.
        if (noted.size() > 16)
            noted.pop_front();
    }

    std::mutex lock;
    std::deque<std::pair<guint32, Time>> noted;
};

const char* const StatusNotifierItem::iconName = "app.norvale.Norvale";
// Edge lengths in pixels of the square images that SetIcon offers.
const int StatusNotifierItem::pixmapSizes[] = {16, 22, 24, 32, 48, 64};

// Writes the pixels row by row from the top, four bytes each in the order alpha, red, green, blue,
// whatever the byte order of the machine. An opaque red pixel becomes 255, 255, 0, 0, and a 16 by
// 16 image gives 1024 bytes.
std::vector<std::uint8_t> ToNetworkArgb(const wxImage& image)
{
    std::vector<std::uint8_t> argb;
    argb.reserve(static_cast<size_t>(image.GetWidth() * image.GetHeight() * 4));
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
        {
            const std::uint8_t red = image.GetRed(x, y);
            const std::uint8_t green = image.GetGreen(x, y);
            const std::uint8_t blue = image.GetBlue(x, y);
            std::uint8_t alpha = 255;
            // An alpha channel takes precedence over a mask. With only a mask, pixels of the mask
            // colour become fully transparent and the rest stay opaque.
            if (image.HasAlpha())
                alpha = image.GetAlpha(x, y);
            else if (image.HasMask() && red == image.GetMaskRed() &&
                     green == image.GetMaskGreen() && blue == image.GetMaskBlue())
                alpha = 0;
            argb.insert(argb.end(), {alpha, red, green, blue});
        }
    return argb;
}

// The menu takes its functions from this->actions because the parameter of the same name has been
// moved from by then. Members are initialised in the order of their declaration, so actions has to
// stay declared before menu.
StatusNotifierItem::StatusNotifierItem(GDBusConnection* connection, Actions actions)
    : connection(connection), actions(std::move(actions)),
      menu(connection, menuPath, this->actions.describeMenu, this->actions.menuClicked),
      skeleton(glue_status_notifier_item_skeleton_new())
{
    arrivals = new Arrivals();
    // From here the connection owns the arrival times and deletes them through this callback; the
    // destructor must not delete them as well.
    filter = g_dbus_connection_add_filter(connection, &Arrivals::Filter, arrivals,
                                          [](gpointer data) { delete static_cast<Arrivals*>(data); });
    glue_status_notifier_item_set_category(skeleton, "ApplicationStatus");
    glue_status_notifier_item_set_id(skeleton, "norvale");
    glue_status_notifier_item_set_title(skeleton, "Norvale");
    glue_status_notifier_item_set_status(skeleton, "Active");
    glue_status_notifier_item_set_window_id(skeleton, 0);
    glue_status_notifier_item_set_icon_theme_path(skeleton, "");
    glue_status_notifier_item_set_menu(skeleton, menuPath);
    // Tells the host that the item does more than open a menu, so a plain click should come as
    // Activate.
    glue_status_notifier_item_set_item_is_menu(skeleton, FALSE);
    glue_status_notifier_item_set_icon_pixmap(skeleton, NoPixmaps());
    glue_status_notifier_item_set_overlay_icon_name(skeleton, "");
    glue_status_notifier_item_set_overlay_icon_pixmap(skeleton, NoPixmaps());
    glue_status_notifier_item_set_attention_icon_name(skeleton, "");
    glue_status_notifier_item_set_attention_icon_pixmap(skeleton, NoPixmaps());
    glue_status_notifier_item_set_attention_movie_name(skeleton, "");
    glue_status_notifier_item_set_tool_tip(skeleton, ToolTip(wxString()));
    UpdateIconName();
    iconThemeWatch = std::make_unique<IconThemeWatch>([this] { OnIconThemeChanged(); });

    // The handlers are connected before the export, so the first call from a host finds them. Each
    // gets this object as its last argument, which is also the key the destructor disconnects them
    // by.
    g_signal_connect(skeleton, "handle-activate", G_CALLBACK(&StatusNotifierItem::OnActivate),
                     this);
    g_signal_connect(skeleton, "handle-secondary-activate",
                     G_CALLBACK(&StatusNotifierItem::OnSecondaryActivate), this);
    g_signal_connect(skeleton, "handle-context-menu",
                     G_CALLBACK(&StatusNotifierItem::OnContextMenu), this);
    g_signal_connect(skeleton, "handle-scroll", G_CALLBACK(&StatusNotifierItem::OnScroll), this);
    g_autoptr(GError) error = nullptr;
    // A failed export is only reported: the skeleton still exists, so setting its properties goes
    // on working.
    if (!g_dbus_interface_skeleton_export(G_DBUS_INTERFACE_SKELETON(skeleton), connection,
                                          itemPath, &error))
        g_printerr("norvale: cannot offer the tray icon on D-Bus: %s\n", error->message);
}

StatusNotifierItem::~StatusNotifierItem()
{
    // The filter runs on GDBus's own thread: GLib frees the times once it cannot run any more.
    g_dbus_connection_remove_filter(connection, filter);
    // GLib still calls OnRegistered for a cancelled call, possibly after this object is gone; the
    // cancelled error is what keeps it from using the pointer.
    if (pendingRegistration)
        g_cancellable_cancel(pendingRegistration.get());
    // Unexporting one that was never exported is an error of GLib's.
    if (g_dbus_interface_skeleton_get_connection(G_DBUS_INTERFACE_SKELETON(skeleton)) != nullptr)
        g_dbus_interface_skeleton_unexport(G_DBUS_INTERFACE_SKELETON(skeleton));
    // Disconnected before the reference is given up, since someone else may still hold the
    // skeleton and its handlers would then get a deleted object.
    g_signal_handlers_disconnect_by_data(skeleton, this);
    g_object_unref(skeleton);
}

void StatusNotifierItem::SetIcon(const wxBitmapBundle& icon, const wxString& tooltip)
{
    GVariantBuilder pixmaps;
    g_variant_builder_init(&pixmaps, G_VARIANT_TYPE("a(iiay)"));
    const int defaultSize = icon.GetDefaultSize().GetWidth();
    for (const int size : pixmapSizes)
    {
        // The bundle's own image nearest in size, scaled here: wx 3.2 asserts when a bundle is
        // asked for a size it would have to scale by a fraction.
        const double scale = static_cast<double>(size) / (defaultSize > 0 ? defaultSize : size);
        // With a default width of 32, the 48-pixel image is asked for at scale 1.5. If the nearest
        // image in the bundle is 64 pixels wide, it is scaled down to 48 below. Without a usable
        // default width the scale is 1.
        wxImage image = icon.GetBitmap(icon.GetPreferredBitmapSizeAtScale(scale)).ConvertToImage();
        // A size that yields no image is left out; the others are still offered.
        if (!image.IsOk())
            continue;
        if (image.GetWidth() != size || image.GetHeight() != size)
            image.Rescale(size, size, wxIMAGE_QUALITY_HIGH);
        const std::vector<std::uint8_t> argb = ToNetworkArgb(image);
        // The fixed array copies the bytes, so argb may go at the end of each round.
        g_variant_builder_add(
            &pixmaps, "(ii@ay)", size, size,
            g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, argb.data(), argb.size(), 1));
    }
    // The properties must be in place before the signals below: those carry no data, and a host
    // answers them by reading the properties again. NewIcon is sent even when the icon name stayed
    // the same, because the pixmaps are new.
    glue_status_notifier_item_set_icon_pixmap(skeleton, g_variant_builder_end(&pixmaps));
    glue_status_notifier_item_set_tool_tip(skeleton, ToolTip(tooltip));
    UpdateIconName();
    glue_status_notifier_item_emit_new_icon(skeleton);
    glue_status_notifier_item_emit_new_tool_tip(skeleton);
}

// Announces the item to the watcher; done must hold a function, as it is called without a check. A
// registration still under way is cancelled and its callback replaced without being called, so
// only the latest caller hears the outcome.
void StatusNotifierItem::Register(std::function<void(bool)> done)
{
    if (pendingRegistration)
        g_cancellable_cancel(pendingRegistration.get());
    pendingRegistration.reset(g_cancellable_new());
    registered = std::move(done);
    // A new host reads every property afresh: the theme may have the icon by now.
    OnIconThemeChanged();
    // Our object path alone names the item: the watcher takes our connection's name with it.
    g_dbus_connection_call(connection, "org.kde.StatusNotifierWatcher", "/StatusNotifierWatcher",
                           "org.kde.StatusNotifierWatcher", "RegisterStatusNotifierItem",
                           g_variant_new("(s)", itemPath), nullptr, G_DBUS_CALL_FLAGS_NONE, -1,
                           pendingRegistration.get(), &StatusNotifierItem::OnRegistered, this);
}

void StatusNotifierItem::OnRegistered(GObject* watcher, GAsyncResult* result, void* self)
{
    g_autoptr(GError) error = nullptr;
    g_autoptr(GVariant) reply =
        g_dbus_connection_call_finish(G_DBUS_CONNECTION(watcher), result, &error);
    // A cancelled call's item may be gone already.
    if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED))
        return;
    auto* item = static_cast<StatusNotifierItem*>(self);
    // Cleared before done runs, so that a Register made from within done starts afresh instead of
    // cancelling a call that has finished.
    item->pendingRegistration.reset();
    if (error != nullptr)
        g_printerr("norvale: the StatusNotifierWatcher refused the tray icon: %s\n",
                   error->message);
    // Moved to a local first: done may register again, which replaces the member, or even delete
    // the item. Nothing of the item is used after the call.
    const std::function<void(bool)> done = std::move(item->registered);
    done(error == nullptr);
}

void StatusNotifierItem::RefreshMenu()
{
    // The result is not needed, as the menu itself tells the host what changed.
    menu.Refresh();
}

// Offers the icon's name only while the current theme has it; otherwise the pixmaps are there to
// be shown. Returns true only when the name changed, so OnIconThemeChanged sends no needless
// signal. The comparison also copes with a name that is still null.
bool StatusNotifierItem::UpdateIconName()
{
    const char* name = IconThemeHas(iconName) ? iconName : "";
    if (g_strcmp0(glue_status_notifier_item_get_icon_name(skeleton), name) == 0)
        return false;
    glue_status_notifier_item_set_icon_name(skeleton, name);
    return true;
}

void StatusNotifierItem::OnIconThemeChanged()
{
    if (UpdateIconName())
        glue_status_notifier_item_emit_new_icon(skeleton);
}

// Each method is answered before its action runs: an action may open a menu or a dialog with
// a loop of its own, and the host must not wait for it.

int StatusNotifierItem::OnActivate(GlueStatusNotifierItem* skeleton,
                                   GDBusMethodInvocation* invocation, int, int,
                                   StatusNotifierItem* self)
{
    // Read before the call is completed, because completing gives up the invocation and its
    // message with it. The arrival time, not the present one, goes to the action, so a busy main
    // loop does not stretch the gap between two presses.
    const auto arrived =
        self->arrivals->Take(g_dbus_message_get_serial(g_dbus_method_invocation_get_message(invocation)));
    glue_status_notifier_item_complete_activate(skeleton, invocation);
    self->actions.activate(arrived);
    // TRUE tells the skeleton that the call has been handled; otherwise GDBus would answer it with
    // an error of its own.
    return TRUE;
}

int StatusNotifierItem::OnSecondaryActivate(GlueStatusNotifierItem* skeleton,
                                            GDBusMethodInvocation* invocation, int, int,
                                            StatusNotifierItem* self)
{
    glue_status_notifier_item_complete_secondary_activate(skeleton, invocation);
    self->actions.secondaryActivate();
    return TRUE;
}

int StatusNotifierItem::OnContextMenu(GlueStatusNotifierItem* skeleton,
                                      GDBusMethodInvocation* invocation, int, int,
                                      StatusNotifierItem* self)
{
    // The position sent by the host is not used.
    glue_status_notifier_item_complete_context_menu(skeleton, invocation);
    self->actions.contextMenu();
    return TRUE;
}

int StatusNotifierItem::OnScroll(GlueStatusNotifierItem* skeleton,
                                 GDBusMethodInvocation* invocation, int, const char*,
                                 StatusNotifierItem*)
{
    // Scrolling means nothing to a sticky-notes icon.
    glue_status_notifier_item_complete_scroll(skeleton, invocation);
    // The call is still answered, as a host waiting for a reply would otherwise run into its
    // timeout.
    return TRUE;
}
