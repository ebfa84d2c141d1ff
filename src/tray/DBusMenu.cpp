#include "tray/DBusMenu.h"

#include <wx/menu.h>

#include <gio/gio.h>

namespace
{
const char* const menuInterface = "com.canonical.dbusmenu";

const char* const introspection = R"xml(
<node>
  <interface name="com.canonical.dbusmenu">
    <method name="GetLayout">
      <arg type="i" name="parentId" direction="in"/>
      <arg type="i" name="recursionDepth" direction="in"/>
      <arg type="as" name="propertyNames" direction="in"/>
      <arg type="u" name="revision" direction="out"/>
      <arg type="(ia{sv}av)" name="layout" direction="out"/>
    </method>
    <method name="GetGroupProperties">
      <arg type="ai" name="ids" direction="in"/>
      <arg type="as" name="propertyNames" direction="in"/>
      <arg type="a(ia{sv})" name="properties" direction="out"/>
    </method>
    <method name="GetProperty">
      <arg type="i" name="id" direction="in"/>
      <arg type="s" name="name" direction="in"/>
      <arg type="v" name="value" direction="out"/>
    </method>
    <method name="Event">
      <arg type="i" name="id" direction="in"/>
      <arg type="s" name="eventId" direction="in"/>
      <arg type="v" name="data" direction="in"/>
      <arg type="u" name="timestamp" direction="in"/>
    </method>
    <method name="EventGroup">
      <arg type="a(isvu)" name="events" direction="in"/>
      <arg type="ai" name="idErrors" direction="out"/>
    </method>
    <method name="AboutToShow">
      <arg type="i" name="id" direction="in"/>
      <arg type="b" name="needUpdate" direction="out"/>
    </method>
    <method name="AboutToShowGroup">
      <arg type="ai" name="ids" direction="in"/>
      <arg type="ai" name="updatesNeeded" direction="out"/>
      <arg type="ai" name="idErrors" direction="out"/>
    </method>
    <signal name="ItemsPropertiesUpdated">
      <arg type="a(ia{sv})" name="updatedProps"/>
      <arg type="a(ias)" name="removedProps"/>
    </signal>
    <signal name="LayoutUpdated">
      <arg type="u" name="revision"/>
      <arg type="i" name="parent"/>
    </signal>
    <signal name="ItemActivationRequested">
      <arg type="i" name="id"/>
      <arg type="u" name="timestamp"/>
    </signal>
    <property name="Version" type="u" access="read"/>
    <property name="TextDirection" type="s" access="read"/>
    <property name="Status" type="s" access="read"/>
    <property name="IconThemePath" type="as" access="read"/>
  </interface>
</node>)xml";

GDBusInterfaceInfo* InterfaceInfo()
{
    // Parsed once and kept for the life of the program, like a static table.
    static GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(introspection, nullptr);
    return node->interfaces[0];
}

/// Whether the property `name` is wanted: an empty list asks for all of them.
bool Wanted(GVariant* names, const char* name)
{
    if (names == nullptr || g_variant_n_children(names) == 0)
        return true;
    GVariantIter iter;
    const char* wanted;
    g_variant_iter_init(&iter, names);
    while (g_variant_iter_next(&iter, "&s", &wanted))
        if (g_strcmp0(wanted, name) == 0)
            return true;
    return false;
}

GVariant* Properties(const DBusMenuItem& item, GVariant* names)
{
    GVariantBuilder props;
    g_variant_builder_init(&props, G_VARIANT_TYPE_VARDICT);
    const auto add = [&](const char* name, GVariant* value)
    {
        if (Wanted(names, name))
            g_variant_builder_add(&props, "{sv}", name, value);
        else
            g_variant_unref(g_variant_ref_sink(value));
    };
    if (item.separator)
    {
        add("type", g_variant_new_string("separator"));
        return g_variant_builder_end(&props);
    }
    add("label", g_variant_new_string(item.label.utf8_str()));
    add("enabled", g_variant_new_boolean(item.enabled));
    if (item.checkable)
    {
        add("toggle-type", g_variant_new_string("checkmark"));
        add("toggle-state", g_variant_new_int32(item.checked ? 1 : 0));
    }
    return g_variant_builder_end(&props);
}

GVariant* RootProperties(GVariant* names)
{
    GVariantBuilder props;
    g_variant_builder_init(&props, G_VARIANT_TYPE_VARDICT);
    if (Wanted(names, "children-display"))
        g_variant_builder_add(&props, "{sv}", "children-display", g_variant_new_string("submenu"));
    return g_variant_builder_end(&props);
}

GVariant* NoChildren()
{
    return g_variant_new_array(G_VARIANT_TYPE_VARIANT, nullptr, 0);
}

GVariant* Layout(const DBusMenuItem& item, GVariant* names)
{
    return g_variant_new("(i@a{sv}@av)", item.id, Properties(item, names), NoChildren());
}

bool SameShape(const std::vector<DBusMenuItem>& a, const std::vector<DBusMenuItem>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].id != b[i].id || a[i].separator != b[i].separator)
            return false;
    return true;
}
} // namespace

bool DBusMenuItem::operator==(const DBusMenuItem& other) const
{
    return id == other.id && separator == other.separator && label == other.label &&
           checkable == other.checkable && checked == other.checked && enabled == other.enabled;
}

std::vector<DBusMenuItem> DescribeMenu(const wxMenu& menu)
{
    std::vector<DBusMenuItem> items;
    int separators = 0;
    for (const wxMenuItem* entry : menu.GetMenuItems())
    {
        DBusMenuItem item;
        if (entry->IsSeparator())
        {
            // The protocol needs an id for every entry; command ids start far above these.
            item.id = ++separators;
            item.separator = true;
        }
        else
        {
            item.id = entry->GetId();
            item.label = ToDBusMenuLabel(entry->GetItemLabel());
            item.checkable = entry->IsCheckable();
            item.checked = item.checkable && entry->IsChecked();
            item.enabled = entry->IsEnabled();
        }
        items.push_back(item);
    }
    return items;
}

wxString ToDBusMenuLabel(const wxString& label)
{
    wxString converted;
    for (auto c = label.begin(); c != label.end(); ++c)
    {
        if (*c == '_')
            converted += "__";
        else if (*c != '&')
            converted += *c;
        else if (c + 1 != label.end() && *(c + 1) == '&')
            converted += *++c;
        else
            converted += '_';
    }
    return converted;
}

DBusMenu::DBusMenu(GDBusConnection* connection, const char* path,
                   std::function<std::vector<DBusMenuItem>()> describe,
                   std::function<void(int id)> clicked)
    : connection(connection), path(path), describe(std::move(describe)), clicked(std::move(clicked))
{
    items = this->describe();
    static const GDBusInterfaceVTable vtable = {
        &DBusMenu::OnMethodCall, &DBusMenu::OnGetProperty, nullptr, {}};
    registration = g_dbus_connection_register_object(connection, path, InterfaceInfo(), &vtable,
                                                     this, nullptr, nullptr);
}

DBusMenu::~DBusMenu()
{
    if (registration != 0)
        g_dbus_connection_unregister_object(connection, registration);
}

bool DBusMenu::Refresh()
{
    std::vector<DBusMenuItem> fresh = describe();
    if (!SameShape(items, fresh))
    {
        items = std::move(fresh);
        g_dbus_connection_emit_signal(connection, nullptr, path.c_str(), menuInterface,
                                      "LayoutUpdated", g_variant_new("(ui)", ++revision, 0),
                                      nullptr);
        return true;
    }
    GVariantBuilder updated;
    g_variant_builder_init(&updated, G_VARIANT_TYPE("a(ia{sv})"));
    bool changed = false;
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i] != fresh[i])
        {
            changed = true;
            g_variant_builder_add(&updated, "(i@a{sv})", fresh[i].id,
                                  Properties(fresh[i], nullptr));
        }
    items = std::move(fresh);
    if (!changed)
    {
        g_variant_builder_clear(&updated);
        return false;
    }
    g_dbus_connection_emit_signal(
        connection, nullptr, path.c_str(), menuInterface, "ItemsPropertiesUpdated",
        g_variant_new("(a(ia{sv})@a(ias))", &updated,
                      g_variant_new_array(G_VARIANT_TYPE("(ias)"), nullptr, 0)),
        nullptr);
    return true;
}

void DBusMenu::OnMethodCall(GDBusConnection*, const char*, const char*, const char*,
                            const char* method, GVariant* parameters,
                            GDBusMethodInvocation* invocation, void* self)
{
    static_cast<DBusMenu*>(self)->HandleMethod(method, parameters, invocation);
}

GVariant* DBusMenu::OnGetProperty(GDBusConnection*, const char*, const char*, const char*,
                                  const char* property, GError**, void*)
{
    if (g_strcmp0(property, "Version") == 0)
        return g_variant_new_uint32(3);
    if (g_strcmp0(property, "TextDirection") == 0)
        return g_variant_new_string("ltr");
    if (g_strcmp0(property, "Status") == 0)
        return g_variant_new_string("normal");
    return g_variant_new_strv(nullptr, 0);
}

void DBusMenu::HandleMethod(const char* method, GVariant* parameters,
                            GDBusMethodInvocation* invocation)
{
    const auto unknownItem = [invocation](int id)
    {
        g_dbus_method_invocation_return_error(invocation, G_DBUS_ERROR, G_DBUS_ERROR_INVALID_ARGS,
                                              "No menu item has the id %d", id);
    };

    if (g_strcmp0(method, "GetLayout") == 0)
    {
        gint32 parent, depth;
        g_autoptr(GVariant) names = nullptr;
        g_variant_get(parameters, "(ii@as)", &parent, &depth, &names);
        // The host asks for the layout as it opens the menu: the marks must be true now.
        Refresh();
        if (parent == 0)
        {
            GVariantBuilder children;
            g_variant_builder_init(&children, G_VARIANT_TYPE("av"));
            if (depth != 0)
                for (const DBusMenuItem& item : items)
                    g_variant_builder_add(&children, "v", Layout(item, names));
            g_dbus_method_invocation_return_value(
                invocation,
                g_variant_new("(u(i@a{sv}av))", revision, 0, RootProperties(names), &children));
            return;
        }
        const DBusMenuItem* item = Find(parent);
        if (item == nullptr)
            return unknownItem(parent);
        g_dbus_method_invocation_return_value(
            invocation, g_variant_new("(u@(ia{sv}av))", revision, Layout(*item, names)));
        return;
    }
    if (g_strcmp0(method, "GetGroupProperties") == 0)
    {
        g_autoptr(GVariant) ids = nullptr;
        g_autoptr(GVariant) names = nullptr;
        g_variant_get(parameters, "(@ai@as)", &ids, &names);
        GVariantBuilder result;
        g_variant_builder_init(&result, G_VARIANT_TYPE("a(ia{sv})"));
        for (const DBusMenuItem& item : items)
        {
            bool asked = g_variant_n_children(ids) == 0;
            for (gsize i = 0; !asked && i < g_variant_n_children(ids); ++i)
            {
                gint32 id;
                g_variant_get_child(ids, i, "i", &id);
                asked = id == item.id;
            }
            if (asked)
                g_variant_builder_add(&result, "(i@a{sv})", item.id, Properties(item, names));
        }
        g_dbus_method_invocation_return_value(invocation, g_variant_new("(a(ia{sv}))", &result));
        return;
    }
    if (g_strcmp0(method, "GetProperty") == 0)
    {
        gint32 id;
        const char* name;
        g_variant_get(parameters, "(i&s)", &id, &name);
        const DBusMenuItem* item = Find(id);
        if (item == nullptr)
            return unknownItem(id);
        g_autoptr(GVariant) props = g_variant_ref_sink(Properties(*item, nullptr));
        g_autoptr(GVariant) value = g_variant_lookup_value(props, name, nullptr);
        if (value == nullptr)
        {
            g_dbus_method_invocation_return_error(invocation, G_DBUS_ERROR,
                                                  G_DBUS_ERROR_INVALID_ARGS,
                                                  "Menu item %d has no property %s", id, name);
            return;
        }
        g_dbus_method_invocation_return_value(invocation, g_variant_new("(v)", value));
        return;
    }
    if (g_strcmp0(method, "Event") == 0)
    {
        gint32 id;
        const char* event;
        g_variant_get(parameters, "(i&svu)", &id, &event, nullptr, nullptr);
        bool click = false;
        if (!TakeEvent(id, event, click))
            return unknownItem(id);
        g_dbus_method_invocation_return_value(invocation, nullptr);
        if (click)
            clicked(id);
        return;
    }
    if (g_strcmp0(method, "EventGroup") == 0)
    {
        g_autoptr(GVariant) events = g_variant_get_child_value(parameters, 0);
        GVariantBuilder errors;
        g_variant_builder_init(&errors, G_VARIANT_TYPE("ai"));
        std::vector<int> clicks;
        for (gsize i = 0; i < g_variant_n_children(events); ++i)
        {
            gint32 id;
            const char* event;
            g_variant_get_child(events, i, "(i&svu)", &id, &event, nullptr, nullptr);
            bool click = false;
            if (!TakeEvent(id, event, click))
                g_variant_builder_add(&errors, "i", id);
            else if (click)
                clicks.push_back(id);
        }
        g_dbus_method_invocation_return_value(invocation, g_variant_new("(ai)", &errors));
        for (const int id : clicks)
            clicked(id);
        return;
    }
    if (g_strcmp0(method, "AboutToShow") == 0)
    {
        gint32 id;
        g_variant_get(parameters, "(i)", &id);
        if (id != 0 && Find(id) == nullptr)
            return unknownItem(id);
        // Only the root has children; its items' marks are brought up to date by signal.
        Refresh();
        g_dbus_method_invocation_return_value(invocation, g_variant_new("(b)", FALSE));
        return;
    }
    if (g_strcmp0(method, "AboutToShowGroup") == 0)
    {
        Refresh();
        g_dbus_method_invocation_return_value(
            invocation,
            g_variant_new("(@ai@ai)", g_variant_new_array(G_VARIANT_TYPE_INT32, nullptr, 0),
                          g_variant_new_array(G_VARIANT_TYPE_INT32, nullptr, 0)));
        return;
    }
    g_dbus_method_invocation_return_error(invocation, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_METHOD,
                                          "No method %s", method);
}

const DBusMenuItem* DBusMenu::Find(int id) const
{
    for (const DBusMenuItem& item : items)
        if (item.id == id)
            return &item;
    return nullptr;
}

bool DBusMenu::TakeEvent(int id, const char* event, bool& clickedItem)
{
    if (id == 0)
        return true; // "opened" and "closed" of the menu itself
    const DBusMenuItem* item = Find(id);
    if (item == nullptr)
        return false;
    clickedItem = g_strcmp0(event, "clicked") == 0 && !item->separator && item->enabled;
    return true;
}
