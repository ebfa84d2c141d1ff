#include "platform/AssistiveTech.h"

#include <wx/window.h>

#include <gtk/gtk-a11y.h>
#include <gtk/gtk.h>

#include <cstring>

namespace
{
/// What a control of ours tells assistive technology beyond what GTK knows of its widget.
struct ControlSide
{
    AccessibleRole role;
    std::string name;
    std::function<void()> press;
    std::function<bool()> checked;
};

/// A widget's accessible object that has our role, name, states and "click" action, and no
/// parts: GTK's own, for the container that each wx window is, lists the control's inner
/// windows (a check box's square and label) as parts of their own.
struct NorvaleAccessible
{
    GtkWidgetAccessible parent;
    /// The widget's: read only while the widget is there (see SideOf).
    const ControlSide* side;
};

struct NorvaleAccessibleClass
{
    GtkWidgetAccessibleClass parent_class;
};

void norvale_accessible_action_init(AtkActionIface* iface);

G_DEFINE_TYPE_WITH_CODE(NorvaleAccessible, norvale_accessible, GTK_TYPE_WIDGET_ACCESSIBLE,
                        G_IMPLEMENT_INTERFACE(ATK_TYPE_ACTION, norvale_accessible_action_init))

NorvaleAccessible* Ours(gpointer object)
{
    return G_TYPE_CHECK_INSTANCE_CAST(object, norvale_accessible_get_type(), NorvaleAccessible);
}

/// What the object's control tells; nothing once its widget is gone.
const ControlSide* SideOf(gpointer object)
{
    return gtk_accessible_get_widget(GTK_ACCESSIBLE(object)) != nullptr ? Ours(object)->side
                                                                        : nullptr;
}

AtkStateSet* norvale_accessible_ref_state_set(AtkObject* object)
{
    AtkStateSet* states = ATK_OBJECT_CLASS(norvale_accessible_parent_class)->ref_state_set(object);
    const ControlSide* side = SideOf(object);
    if (side != nullptr && side->checked)
    {
        atk_state_set_add_state(states, ATK_STATE_CHECKABLE);
        if (side->checked())
            atk_state_set_add_state(states, ATK_STATE_CHECKED);
    }
    return states;
}

void norvale_accessible_class_init(NorvaleAccessibleClass* type)
{
    ATK_OBJECT_CLASS(type)->ref_state_set = norvale_accessible_ref_state_set;
}

void norvale_accessible_init(NorvaleAccessible* object)
{
    object->side = nullptr;
}

gint ActionCount(AtkAction* action)
{
    const ControlSide* side = SideOf(action);
    return side != nullptr && side->press ? 1 : 0;
}

gboolean DoAction(AtkAction* action, gint index)
{
    if (index != 0 || ActionCount(action) == 0)
        return FALSE;
    // After the call is answered: the press may open a modal dialog, and the caller waits.
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean
        {
            // The control may have gone meanwhile.
            if (const ControlSide* side = SideOf(data))
                side->press();
            return G_SOURCE_REMOVE;
        },
        g_object_ref(action), g_object_unref);
    return TRUE;
}

const gchar* ActionName(AtkAction*, gint index)
{
    return index == 0 ? "click" : nullptr;
}

void norvale_accessible_action_init(AtkActionIface* iface)
{
    iface->get_n_actions = ActionCount;
    iface->do_action = DoAction;
    iface->get_name = ActionName;
}

AtkRole AtkRoleOf(AccessibleRole role)
{
    switch (role)
    {
    case AccessibleRole::CheckBox:
        return ATK_ROLE_CHECK_BOX;
    case AccessibleRole::RadioButton:
        return ATK_ROLE_RADIO_BUTTON;
    case AccessibleRole::Grip:
        return ATK_ROLE_PANEL;
    case AccessibleRole::Link:
        return ATK_ROLE_LINK;
    case AccessibleRole::PushButton:
        break;
    }
    return ATK_ROLE_PUSH_BUTTON;
}
/// What Norvale keeps on a widget: a control's side, the accessible object made for it, a
/// window's name, and that a window's accessible object has been made.
const GQuark sideQuark = g_quark_from_static_string("norvale-accessible-side");
const GQuark madeQuark = g_quark_from_static_string("norvale-accessible");
const GQuark nameQuark = g_quark_from_static_string("norvale-accessible-name");
const GQuark windowMadeQuark = g_quark_from_static_string("norvale-accessible-named");

/// How the class of wx's widgets made their accessible objects before.
AtkObject* (*toolkitAccessibleOf)(GtkWidget*) = nullptr;

/// Gives `accessible` the name, when it has another: each name set is a signal to every
/// listener.
void TakeName(AtkObject* accessible, const char* name)
{
    const char* was = atk_object_get_name(accessible);
    if (was == nullptr || std::strcmp(was, name) != 0)
        atk_object_set_name(accessible, name);
}

/// How the class of top-level windows made their accessible objects before.
AtkObject* (*toolkitWindowAccessibleOf)(GtkWidget*) = nullptr;

/// The accessible object of a window, named as Norvale names it, when it does.
AtkObject* NamedAccessibleOf(GtkWidget* widget)
{
    AtkObject* accessible = toolkitWindowAccessibleOf(widget);
    if (const auto* name =
            static_cast<const char*>(g_object_get_qdata(G_OBJECT(widget), nameQuark)))
    {
        g_object_set_qdata(G_OBJECT(widget), windowMadeQuark, GINT_TO_POINTER(1));
        TakeName(accessible, name);
    }
    return accessible;
}

AtkObject* AccessibleOf(GtkWidget* widget)
{
    if (auto* made = static_cast<AtkObject*>(g_object_get_qdata(G_OBJECT(widget), madeQuark)))
        return made;
    const auto* side =
        static_cast<const ControlSide*>(g_object_get_qdata(G_OBJECT(widget), sideQuark));
    if (side == nullptr)
        return toolkitAccessibleOf(widget);
    auto* accessible =
        ATK_OBJECT(g_object_new(norvale_accessible_get_type(), "widget", widget, nullptr));
    Ours(accessible)->side = side;
    atk_object_initialize(accessible, widget);
    atk_object_set_role(accessible, AtkRoleOf(side->role));
    atk_object_set_name(accessible, side->name.c_str());
    // The widget keeps it, and lets it go as it goes.
    g_object_set_qdata_full(G_OBJECT(widget), madeQuark, accessible, g_object_unref);
    return accessible;
}

} // namespace

void DescribeToAssistiveTech(wxWindow& window, AccessibleRole role, const wxString& name,
                             std::function<void()> press, std::function<bool()> checked)
{
    GtkWidget* widget = window.GetHandle();
    // Made when an assistive technology first asks for it, as GTK makes its own: a run that
    // none reads makes none.
    g_object_set_qdata_full(
        G_OBJECT(widget), sideQuark,
        new ControlSide{role, name.utf8_string(), std::move(press), std::move(checked)},
        [](gpointer side) { delete static_cast<ControlSide*>(side); });
    // Every wx window is a widget of one class, whose accessible object GTK asks the class for:
    // the class answers with ours for the widgets that have one, and as before for the rest.
    auto* type = GTK_WIDGET_GET_CLASS(widget);
    if (type->get_accessible != AccessibleOf)
    {
        toolkitAccessibleOf = type->get_accessible;
        type->get_accessible = AccessibleOf;
    }
}

void NameForAssistiveTech(wxWindow& window, const wxString& name)
{
    GtkWidget* widget = window.GetHandle();
    g_object_set_qdata_full(G_OBJECT(widget), nameQuark, g_strdup(name.utf8_str()), g_free);
    // Told now only to an object made already; one made later takes it as it is made.
    if (g_object_get_qdata(G_OBJECT(widget), windowMadeQuark) != nullptr)
        TakeName(gtk_widget_get_accessible(widget), name.utf8_str());
    auto* type = GTK_WIDGET_GET_CLASS(widget);
    if (type->get_accessible != NamedAccessibleOf)
    {
        toolkitWindowAccessibleOf = type->get_accessible;
        type->get_accessible = NamedAccessibleOf;
    }
}
