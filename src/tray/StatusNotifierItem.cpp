#include "tray/StatusNotifierItem.h"

#include "platform/IconTheme.h"

#include <wx/image.h>

#include <gio/gio.h>

namespace
{
const char* const itemPath = "/StatusNotifierItem";
const char* const menuPath = "/MenuBar";
const char* const itemInterface = "org.kde.StatusNotifierItem";

const char* const introspection = R"xml(
<node>
  <interface name="org.kde.StatusNotifierItem">
    <property name="Category" type="s" access="read"/>
    <property name="Id" type="s" access="read"/>
    <property name="Title" type="s" access="read"/>
    <property name="Status" type="s" access="read"/>
    <property name="WindowId" type="i" access="read"/>
    <property name="IconThemePath" type="s" access="read"/>
    <property name="Menu" type="o" access="read"/>
    <property name="ItemIsMenu" type="b" access="read"/>
    <property name="IconName" type="s" access="read"/>
    <property name="IconPixmap" type="a(iiay)" access="read"/>
    <property name="OverlayIconName" type="s" access="read"/>
    <property name="OverlayIconPixmap" type="a(iiay)" access="read"/>
    <property name="AttentionIconName" type="s" access="read"/>
    <property name="AttentionIconPixmap" type="a(iiay)" access="read"/>
    <property name="AttentionMovieName" type="s" access="read"/>
    <property name="ToolTip" type="(sa(iiay)ss)" access="read"/>
    <method name="ContextMenu">
      <arg name="x" type="i" direction="in"/>
      <arg name="y" type="i" direction="in"/>
    </method>
    <method name="Activate">
      <arg name="x" type="i" direction="in"/>
      <arg name="y" type="i" direction="in"/>
    </method>
    <method name="SecondaryActivate">
      <arg name="x" type="i" direction="in"/>
      <arg name="y" type="i" direction="in"/>
    </method>
    <method name="Scroll">
      <arg name="delta" type="i" direction="in"/>
      <arg name="orientation" type="s" direction="in"/>
    </method>
    <signal name="NewTitle"/>
    <signal name="NewIcon"/>
    <signal name="NewAttentionIcon"/>
    <signal name="NewOverlayIcon"/>
    <signal name="NewToolTip"/>
    <signal name="NewStatus">
      <arg name="status" type="s"/>
    </signal>
  </interface>
</node>)xml";

GDBusInterfaceInfo* InterfaceInfo()
{
    // Parsed once and kept for the life of the program, like a static table.
    static GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(introspection, nullptr);
    return node->interfaces[0];
}

GVariant* NoPixmaps()
{
    return g_variant_new_array(G_VARIANT_TYPE("(iiay)"), nullptr, 0);
}
} // namespace

const char* const StatusNotifierItem::iconName = "app.norvale.Norvale";
const int StatusNotifierItem::pixmapSizes[] = {16, 22, 24, 32, 48, 64};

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
            if (image.HasAlpha())
                alpha = image.GetAlpha(x, y);
            else if (image.HasMask() && red == image.GetMaskRed() &&
                     green == image.GetMaskGreen() && blue == image.GetMaskBlue())
                alpha = 0;
            argb.insert(argb.end(), {alpha, red, green, blue});
        }
    return argb;
}

StatusNotifierItem::StatusNotifierItem(GDBusConnection* connection, Actions actions)
    : connection(connection), actions(std::move(actions)),
      menu(connection, menuPath, this->actions.describeMenu, this->actions.menuClicked)
{
    static const GDBusInterfaceVTable vtable = {
        &StatusNotifierItem::OnMethodCall, &StatusNotifierItem::OnGetProperty, nullptr, {}};
    registration = g_dbus_connection_register_object(connection, itemPath, InterfaceInfo(), &vtable,
                                                     this, nullptr, nullptr);
}

StatusNotifierItem::~StatusNotifierItem()
{
    if (pendingRegistration)
        g_cancellable_cancel(pendingRegistration.get());
    if (registration != 0)
        g_dbus_connection_unregister_object(connection, registration);
}

void StatusNotifierItem::SetIcon(const wxBitmapBundle& icon, const wxString& tooltip)
{
    pixmaps.clear();
    const int defaultSize = icon.GetDefaultSize().GetWidth();
    for (const int size : pixmapSizes)
    {
        // The bundle's own image nearest in size, scaled here: wx 3.2 asserts when a bundle is
        // asked for a size it would have to scale by a fraction.
        const double scale = static_cast<double>(size) / (defaultSize > 0 ? defaultSize : size);
        wxImage image = icon.GetBitmap(icon.GetPreferredBitmapSizeAtScale(scale)).ConvertToImage();
        if (!image.IsOk())
            continue;
        if (image.GetWidth() != size || image.GetHeight() != size)
            image.Rescale(size, size, wxIMAGE_QUALITY_HIGH);
        pixmaps.push_back({size, size, ToNetworkArgb(image)});
    }
    this->tooltip = tooltip;
    Emit("NewIcon");
    Emit("NewToolTip");
}

void StatusNotifierItem::Register(std::function<void(bool)> done)
{
    if (pendingRegistration)
        g_cancellable_cancel(pendingRegistration.get());
    pendingRegistration.reset(g_cancellable_new());
    registered = std::move(done);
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
    item->pendingRegistration.reset();
    if (error != nullptr)
        g_printerr("norvale: the StatusNotifierWatcher refused the tray icon: %s\n",
                   error->message);
    const std::function<void(bool)> done = std::move(item->registered);
    done(error == nullptr);
}

void StatusNotifierItem::RefreshMenu()
{
    menu.Refresh();
}

void StatusNotifierItem::OnMethodCall(GDBusConnection*, const char*, const char*, const char*,
                                      const char* method, GVariant*,
                                      GDBusMethodInvocation* invocation, void* self)
{
    const Actions& actions = static_cast<StatusNotifierItem*>(self)->actions;
    g_dbus_method_invocation_return_value(invocation, nullptr);
    if (g_strcmp0(method, "Activate") == 0)
        actions.activate();
    else if (g_strcmp0(method, "SecondaryActivate") == 0)
        actions.secondaryActivate();
    else if (g_strcmp0(method, "ContextMenu") == 0)
        actions.contextMenu();
    // Scroll means nothing to a sticky-notes icon.
}

GVariant* StatusNotifierItem::OnGetProperty(GDBusConnection*, const char*, const char*, const char*,
                                            const char* property, GError**, void* self)
{
    return static_cast<StatusNotifierItem*>(self)->Property(property);
}

GVariant* StatusNotifierItem::Property(const char* name) const
{
    const auto is = [name](const char* property) { return g_strcmp0(name, property) == 0; };
    if (is("Category"))
        return g_variant_new_string("ApplicationStatus");
    if (is("Id"))
        return g_variant_new_string("norvale");
    if (is("Title"))
        return g_variant_new_string("Norvale");
    if (is("Status"))
        return g_variant_new_string("Active");
    if (is("WindowId"))
        return g_variant_new_int32(0);
    if (is("Menu"))
        return g_variant_new_object_path(menuPath);
    if (is("ItemIsMenu"))
        return g_variant_new_boolean(FALSE);
    if (is("IconName"))
    {
        // Asked afresh each time, so an icon installed while Norvale runs is taken up.
        return g_variant_new_string(IconThemeHas(iconName) ? iconName : "");
    }
    if (is("IconPixmap"))
        return Pixmaps();
    if (is("ToolTip"))
        return ToolTip();
    if (is("OverlayIconPixmap") || is("AttentionIconPixmap"))
        return NoPixmaps();
    // IconThemePath, OverlayIconName, AttentionIconName, AttentionMovieName
    return g_variant_new_string("");
}

GVariant* StatusNotifierItem::Pixmaps() const
{
    GVariantBuilder builder;
    g_variant_builder_init(&builder, G_VARIANT_TYPE("a(iiay)"));
    for (const Pixmap& pixmap : pixmaps)
        g_variant_builder_add(&builder, "(ii@ay)", pixmap.width, pixmap.height,
                              g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, pixmap.argb.data(),
                                                        pixmap.argb.size(), 1));
    return g_variant_builder_end(&builder);
}

GVariant* StatusNotifierItem::ToolTip() const
{
    return g_variant_new("(s@a(iiay)ss)", "", NoPixmaps(), "Norvale",
                         static_cast<const char*>(tooltip.utf8_str()));
}

void StatusNotifierItem::Emit(const char* signal) const
{
    g_dbus_connection_emit_signal(connection, nullptr, itemPath, itemInterface, signal, nullptr,
                                  nullptr);
}
