/*
 * Offers a flat menu to a tray host over D-Bus. DescribeMenu turns a wxMenu into plain items; a
 * DBusMenu gets such a list from its `describe` callback and keeps the last one in `items`, which
 * its handlers answer from. Refresh takes a fresh list, signals what differs and replaces `items`;
 * the layout and about-to-show handlers call it before they reply. The event handlers check events
 * against `items`, reply, and only then pass accepted clicks to `clicked`. The root has the id 0
 * and is handled apart from `items`.
 */
#include "tray/DBusMenu.h"

#include "tray/TrayGlue.h"

#include <wx/menu.h>

#include <gio/gio.h>

namespace
{
/// Whether the property `name` is wanted: an empty list asks for all of them.
bool Wanted(const char* const* names, const char* name)
{
    // The null test has to come first: Refresh and OnGetProperty pass a null list to get the full
    // set.
    return names == nullptr || names[0] == nullptr || g_strv_contains(names, name);
}

// The result is a floating reference: "@a{sv}" in a format string takes it over, and any other
// caller must sink it. An unchecked checkable item yields label, enabled, toggle-type "checkmark"
// and toggle-state 0.
GVariant* Properties(const DBusMenuItem& item, const char* const* names)
{
    GVariantBuilder props;
    g_variant_builder_init(&props, G_VARIANT_TYPE_VARDICT);
    // Values arrive floating. The builder takes over a wanted one; an unwanted one has to be sunk
    // and released here or it would leak.
    const auto add = [&](const char* name, GVariant* value)
    {
        if (Wanted(names, name))
            g_variant_builder_add(&props, "{sv}", name, value);
        else
            g_variant_unref(g_variant_ref_sink(value));
    };
    // A separator has a type and nothing else, so a request for "label" alone gets an empty
    // dictionary for it.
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

GVariant* RootProperties(const char* const* names)
{
    GVariantBuilder props;
    g_variant_builder_init(&props, G_VARIANT_TYPE_VARDICT);
    if (Wanted(names, "children-display"))
        g_variant_builder_add(&props, "{sv}", "children-display", g_variant_new_string("submenu"));
    return g_variant_builder_end(&props);
}

// An empty array has no child to infer its type from, so the element type is given.
GVariant* NoChildren()
{
    return g_variant_new_array(G_VARIANT_TYPE_VARIANT, nullptr, 0);
}

GVariant* Layout(const DBusMenuItem& item, const char* const* names)
{
    return g_variant_new("(i@a{sv}@av)", item.id, Properties(item, names), NoChildren());
}

// The error is the reply and uses up `invocation`, so a caller must not complete the call as well.
void UnknownItem(GDBusMethodInvocation* invocation, int id)
{
    g_dbus_method_invocation_return_error(invocation, G_DBUS_ERROR, G_DBUS_ERROR_INVALID_ARGS,
                                          "No menu item has the id %d", id);
}

// Compares only what needs a new layout: the number, order, ids and kinds of the entries. Labels
// and marks are left to the property comparison in Refresh.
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

// Covers every value that Properties sends. A field added there must be compared here too, or
// Refresh would not notice its change.
bool DBusMenuItem::operator==(const DBusMenuItem& other) const
{
    return id == other.id && separator == other.separator && label == other.label &&
           checkable == other.checkable && checked == other.checked && enabled == other.enabled;
}

std::vector<DBusMenuItem> DescribeMenu(const wxMenu& menu)
{
    std::vector<DBusMenuItem> items;
    // Counted from 1, as 0 is the root's id. Separators in the same order get the same ids on each
    // call, so SameShape does not take them for new entries.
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

// wx marks a mnemonic with & and doubles a literal one; the menu protocol does the same with _. So
// "&Save_as && quit" becomes "_Save__as & quit".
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
    : describe(std::move(describe)), clicked(std::move(clicked)),
      skeleton(glue_dbus_menu_skeleton_new())
{
    // The parameter of the same name has been moved from, so the member must be called. The list
    // is filled before the export lets a host ask for it.
    items = this->describe();
    glue_dbus_menu_set_version(skeleton, 3);
    glue_dbus_menu_set_text_direction(skeleton, "ltr");
    glue_dbus_menu_set_status(skeleton, "normal");
    const char* const noPaths[] = {nullptr};
    glue_dbus_menu_set_icon_theme_path(skeleton, noPaths);
    // Each handler gets `this` as its last argument, so the object must stay at its address until
    // the destructor disconnects them.
    g_signal_connect(skeleton, "handle-get-layout", G_CALLBACK(&DBusMenu::OnGetLayout), this);
    g_signal_connect(skeleton, "handle-get-group-properties",
                     G_CALLBACK(&DBusMenu::OnGetGroupProperties), this);
    g_signal_connect(skeleton, "handle-get-property", G_CALLBACK(&DBusMenu::OnGetProperty), this);
    g_signal_connect(skeleton, "handle-event", G_CALLBACK(&DBusMenu::OnEvent), this);
    g_signal_connect(skeleton, "handle-event-group", G_CALLBACK(&DBusMenu::OnEventGroup), this);
    g_signal_connect(skeleton, "handle-about-to-show", G_CALLBACK(&DBusMenu::OnAboutToShow), this);
    g_signal_connect(skeleton, "handle-about-to-show-group",
                     G_CALLBACK(&DBusMenu::OnAboutToShowGroup), this);
    g_autoptr(GError) error = nullptr;
    if (!g_dbus_interface_skeleton_export(G_DBUS_INTERFACE_SKELETON(skeleton), connection, path,
                                          &error))
        g_printerr("norvale: cannot offer the tray menu on D-Bus: %s\n", error->message);
}

DBusMenu::~DBusMenu()
{
    // Unexporting one that was never exported is an error of GLib's.
    if (g_dbus_interface_skeleton_get_connection(G_DBUS_INTERFACE_SKELETON(skeleton)) != nullptr)
        g_dbus_interface_skeleton_unexport(G_DBUS_INTERFACE_SKELETON(skeleton));
    // Someone else may still hold a reference to the skeleton after the unref below; without this
    // its signals would reach a destroyed object.
    g_signal_handlers_disconnect_by_data(skeleton, this);
    g_object_unref(skeleton);
}

// Returns whether the host was told of a change. Pointers from an earlier Find are stale
// afterwards, since `items` is replaced.
bool DBusMenu::Refresh()
{
    std::vector<DBusMenuItem> fresh = describe();
    if (!SameShape(items, fresh))
    {
        items = std::move(fresh);
        // Parent 0 means that the whole menu changed. The raised revision is the one OnGetLayout
        // then reports.
        glue_dbus_menu_emit_layout_updated(skeleton, ++revision, 0);
        return true;
    }
    GVariantBuilder updated;
    g_variant_builder_init(&updated, G_VARIANT_TYPE("a(ia{sv})"));
    bool changed = false;
    // Both lists have the same length and ids here, so one index fits both. If one mark of five
    // entries flips, one entry is sent, with its full set of properties.
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i] != fresh[i])
        {
            changed = true;
            g_variant_builder_add(&updated, "(i@a{sv})", fresh[i].id,
                                  Properties(fresh[i], nullptr));
        }
    items = std::move(fresh);
    // A builder that is not ended keeps its memory until it is cleared.
    if (!changed)
    {
        g_variant_builder_clear(&updated);
        return false;
    }
    glue_dbus_menu_emit_items_properties_updated(
        skeleton, g_variant_builder_end(&updated),
        g_variant_new_array(G_VARIANT_TYPE("(ias)"), nullptr, 0));
    return true;
}

int DBusMenu::OnGetLayout(GlueDBusMenu* skeleton, GDBusMethodInvocation* invocation, int parent,
                          int depth, const char* const* names, DBusMenu* self)
{
    // The host asks for the layout as it opens the menu: the marks must be true now.
    self->Refresh();
    if (parent == 0)
    {
        GVariantBuilder children;
        g_variant_builder_init(&children, G_VARIANT_TYPE("av"));
        // Depth 0 asks for the root alone. Any other depth, -1 for no limit included, gives the
        // single level there is.
        if (depth != 0)
            for (const DBusMenuItem& item : self->items)
                g_variant_builder_add(&children, "v", Layout(item, names));
        glue_dbus_menu_complete_get_layout(
            skeleton, invocation, self->revision,
            g_variant_new("(i@a{sv}av)", 0, RootProperties(names), &children));
        return TRUE;
    }
    // Looked up only after Refresh, which would have left the pointer dangling.
    const DBusMenuItem* item = self->Find(parent);
    if (item == nullptr)
        UnknownItem(invocation, parent);
    else
        glue_dbus_menu_complete_get_layout(skeleton, invocation, self->revision,
                                           Layout(*item, names));
    return TRUE;
}

// Walks the menu rather than `ids`, so the reply is in menu order, an unknown id is left out and a
// repeated one is answered once: 7, 7, 99 with only 7 in the menu gives one entry.
int DBusMenu::OnGetGroupProperties(GlueDBusMenu* skeleton, GDBusMethodInvocation* invocation,
                                   GVariant* ids, const char* const* names, DBusMenu* self)
{
    GVariantBuilder result;
    g_variant_builder_init(&result, G_VARIANT_TYPE("a(ia{sv})"));
    for (const DBusMenuItem& item : self->items)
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
    glue_dbus_menu_complete_get_group_properties(skeleton, invocation,
                                                 g_variant_builder_end(&result));
    return TRUE;
}

int DBusMenu::OnGetProperty(GlueDBusMenu* skeleton, GDBusMethodInvocation* invocation, int id,
                            const char* name, DBusMenu* self)
{
    const DBusMenuItem* item = self->Find(id);
    if (item == nullptr)
    {
        UnknownItem(invocation, id);
        return TRUE;
    }
    // Looking in the full dictionary makes a property the item lacks, such as toggle-state on a
    // plain entry, an error and not a default value.
    g_autoptr(GVariant) props = g_variant_ref_sink(Properties(*item, nullptr));
    g_autoptr(GVariant) value = g_variant_lookup_value(props, name, nullptr);
    if (value == nullptr)
        g_dbus_method_invocation_return_error(invocation, G_DBUS_ERROR, G_DBUS_ERROR_INVALID_ARGS,
                                              "Menu item %d has no property %s", id, name);
    else
        glue_dbus_menu_complete_get_property(skeleton, invocation, g_variant_new_variant(value));
    return TRUE;
}

int DBusMenu::OnEvent(GlueDBusMenu* skeleton, GDBusMethodInvocation* invocation, int id,
                      const char* event, GVariant*, unsigned, DBusMenu* self)
{
    bool click = false;
    if (!self->TakeEvent(id, event, click))
    {
        UnknownItem(invocation, id);
        return TRUE;
    }
    // The reply goes out before the command runs, so a command that takes long does not keep the
    // host waiting.
    glue_dbus_menu_complete_event(skeleton, invocation);
    if (click)
        self->clicked(id);
    return TRUE;
}

int DBusMenu::OnEventGroup(GlueDBusMenu* skeleton, GDBusMethodInvocation* invocation,
                           GVariant* events, DBusMenu* self)
{
    GVariantBuilder errors;
    g_variant_builder_init(&errors, G_VARIANT_TYPE("ai"));
    // Clicks are gathered first, so the whole group is checked against one state of `items` and
    // answered before any command can change it.
    std::vector<int> clicks;
    for (gsize i = 0; i < g_variant_n_children(events); ++i)
    {
        gint32 id;
        const char* event;
        // "&s" borrows the name from the variant, so it is not freed; the nulls skip the event's
        // data and timestamp.
        g_variant_get_child(events, i, "(i&svu)", &id, &event, nullptr, nullptr);
        bool click = false;
        if (!self->TakeEvent(id, event, click))
            g_variant_builder_add(&errors, "i", id);
        else if (click)
            clicks.push_back(id);
    }
    glue_dbus_menu_complete_event_group(skeleton, invocation, g_variant_builder_end(&errors));
    for (const int id : clicks)
        self->clicked(id);
    return TRUE;
}

int DBusMenu::OnAboutToShow(GlueDBusMenu* skeleton, GDBusMethodInvocation* invocation, int id,
                            DBusMenu* self)
{
    if (id != 0 && self->Find(id) == nullptr)
    {
        UnknownItem(invocation, id);
        return TRUE;
    }
    // Only the root has children; its items' marks are brought up to date by signal.
    self->Refresh();
    // FALSE tells the host that it need not fetch the layout again on account of this call:
    // Refresh has already signalled any change.
    glue_dbus_menu_complete_about_to_show(skeleton, invocation, FALSE);
    return TRUE;
}

int DBusMenu::OnAboutToShowGroup(GlueDBusMenu* skeleton, GDBusMethodInvocation* invocation,
                                 GVariant*, DBusMenu* self)
{
    // One Refresh covers the whole menu, so the ids asked about are not read and both lists of the
    // reply stay empty.
    self->Refresh();
    glue_dbus_menu_complete_about_to_show_group(
        skeleton, invocation, g_variant_new_array(G_VARIANT_TYPE_INT32, nullptr, 0),
        g_variant_new_array(G_VARIANT_TYPE_INT32, nullptr, 0));
    return TRUE;
}

const DBusMenuItem* DBusMenu::Find(int id) const
{
    for (const DBusMenuItem& item : items)
        if (item.id == id)
            return &item;
    return nullptr;
}

// Returns whether the id is known, not whether to act. `clickedItem` is written only for an item
// that is found, so callers set it to false first.
bool DBusMenu::TakeEvent(int id, const char* event, bool& clickedItem)
{
    if (id == 0)
        return true; // "opened" and "closed" of the menu itself
    const DBusMenuItem* item = Find(id);
    if (item == nullptr)
        return false;
    // Other events, and clicks on a separator or a disabled entry, are accepted without effect.
    // Enabled is as of the last Refresh.
    clickedItem = g_strcmp0(event, "clicked") == 0 && !item->separator && item->enabled;
    return true;
}
