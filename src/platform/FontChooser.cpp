#include "platform/FontChooser.h"

#include <wx/fontutil.h>

#include <gtk/gtk.h>

wxDEFINE_EVENT(EVT_FONT_CHOOSER_CHANGED, wxCommandEvent);
wxDEFINE_EVENT(EVT_FONT_CHOOSER_ACTIVATED, wxCommandEvent);
wxDEFINE_EVENT(EVT_FONT_CHOOSER_ESCAPE, wxCommandEvent);

namespace
{
void Send(FontChooser* chooser, wxEventType type)
{
    wxCommandEvent event(type, chooser->GetId());
    event.SetEventObject(chooser);
    chooser->ProcessWindowEvent(event);
}

void OnFontNotify(GObject*, GParamSpec*, gpointer chooser)
{
    Send(static_cast<FontChooser*>(chooser), EVT_FONT_CHOOSER_CHANGED);
}

void OnFontActivated(GtkFontChooser*, gchar*, gpointer chooser)
{
    Send(static_cast<FontChooser*>(chooser), EVT_FONT_CHOOSER_ACTIVATED);
}

gboolean OnSearchKeyPress(GtkWidget* entry, GdkEventKey* event, gpointer chooser)
{
    // The search field takes every Escape for itself: the first clears the search, and in
    // GTK's own dialog the next one cancels. In ours it would go nowhere.
    if (event->keyval != GDK_KEY_Escape || *gtk_entry_get_text(GTK_ENTRY(entry)) != '\0')
        return FALSE;
    Send(static_cast<FontChooser*>(chooser), EVT_FONT_CHOOSER_ESCAPE);
    return TRUE;
}

GtkWidget* FindSearchEntry(GtkWidget* widget)
{
    if (GTK_IS_SEARCH_ENTRY(widget))
        return widget;
    if (!GTK_IS_CONTAINER(widget))
        return nullptr;
    GtkWidget* found = nullptr;
    g_autoptr(GList) children = gtk_container_get_children(GTK_CONTAINER(widget));
    for (GList* child = children; child && !found; child = child->next)
        found = FindSearchEntry(GTK_WIDGET(child->data));
    return found;
}
} // namespace

FontChooser::FontChooser(wxWindow* parent)
    : wxNativeWindow(parent, wxID_ANY, gtk_font_chooser_widget_new())
{
    // The new widget's floating reference goes to the dialog's GTK container when the window
    // adds it, and the window takes its own: both are dropped when the window is destroyed.
    GtkWidget* widget = static_cast<GtkWidget*>(GetHandle());
    // The dialog shows its own sample with the colour and the effects.
    gtk_font_chooser_set_show_preview_entry(GTK_FONT_CHOOSER(widget), FALSE);
    changedHandler = g_signal_connect(widget, "notify::font", G_CALLBACK(OnFontNotify), this);
    activatedHandler =
        g_signal_connect(widget, "font-activated", G_CALLBACK(OnFontActivated), this);
    if (GtkWidget* entry = FindSearchEntry(widget))
    {
        searchEntry = entry;
        searchKeyHandler =
            g_signal_connect(entry, "key-press-event", G_CALLBACK(OnSearchKeyPress), this);
    }
}

FontChooser::~FontChooser()
{
    GtkWidget* widget = static_cast<GtkWidget*>(GetHandle());
    g_signal_handler_disconnect(widget, changedHandler);
    g_signal_handler_disconnect(widget, activatedHandler);
    if (searchEntry)
        g_signal_handler_disconnect(searchEntry, searchKeyHandler);
}

void FontChooser::SetChosenFont(const wxFont& font)
{
    if (font.IsOk())
        gtk_font_chooser_set_font_desc(GTK_FONT_CHOOSER(GetHandle()),
                                       font.GetNativeFontInfo()->description);
}

wxFont FontChooser::GetChosenFont() const
{
    g_autoptr(PangoFontDescription) description =
        gtk_font_chooser_get_font_desc(GTK_FONT_CHOOSER(GetHandle()));
    if (!description)
        return wxFont();
    g_autofree gchar* text = pango_font_description_to_string(description);
    wxNativeFontInfo info;
    info.FromString(wxString::FromUTF8(text));
    return wxFont(info);
}
