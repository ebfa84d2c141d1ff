/*
 * Connects handlers to the signals of a GTK text buffer and its view, passes what they report to a
 * listener, and reads and edits the text by character offset. Edits made through its own methods
 * raise the same signals as the user's, so the listener hears both. Each insertion and removal
 * raises a change count, against which the cached UTF-8 text is checked. The handlers hold a bare
 * pointer to this object, so they are disconnected when it goes, and the control must outlive it.
 */
#include "platform/TextBuffer.h"

#include <wx/textctrl.h>

#include <gtk/gtk.h>

#include <algorithm>
#include <cstring>

namespace
{
long Offset(const GtkTextIter* iter)
{
    return gtk_text_iter_get_offset(iter);
}

wxString Between(const GtkTextIter* start, const GtkTextIter* end)
{
    gchar* text = gtk_text_iter_get_text(start, end);
    const wxString result = wxString::FromUTF8(text);
    g_free(text);
    return result;
}
} // namespace

struct TextBuffer::Signals
{
    static void BeginUserAction(GtkTextBuffer*, TextBuffer* self)
    {
        // The time of the key press, not of its handling: a busy moment of the program must
        // not split what the user typed in one go.
        const guint32 time = gtk_get_current_event_time();
        // With no event being handled, as in a change the program makes itself, GTK gives
        // GDK_CURRENT_TIME, and the clock's present time stands in.
        self->listener.UserActionBegins(
            time != GDK_CURRENT_TIME
                ? std::chrono::steady_clock::time_point(std::chrono::milliseconds(time))
                : std::chrono::steady_clock::now());
    }

    static void EndUserAction(GtkTextBuffer*, TextBuffer* self) { self->listener.UserActionEnds(); }

    // Runs before GTK inserts the text (and before the text control hears of the change), but
    // after wx's own handler, which may stop an insertion to make it itself.
    static void InsertText(GtkTextBuffer*, GtkTextIter* where, gchar* text, gint length,
                           TextBuffer* self)
    {
        ++self->changes;
        // The length is in bytes, and the text need not end in a NUL. The reader holds bare
        // pointers to the signal's arguments, so a listener must call it before Inserting returns.
        self->listener.Inserting(Offset(where), [text, length] {
            return wxString::FromUTF8(text, static_cast<size_t>(length));
        });
    }

    static void DeleteRange(GtkTextBuffer*, GtkTextIter* start, GtkTextIter* end, TextBuffer* self)
    {
        ++self->changes;
        // This runs ahead of GTK's own deletion, so the iterators still enclose the text; the
        // reader must be called inside Removing.
        self->listener.Removing(Offset(start), [start, end] { return Between(start, end); });
    }

    static void MarkSet(GtkTextBuffer* buffer, GtkTextIter*, GtkTextMark* mark, TextBuffer* self)
    {
        // GTK reports other marks too, such as the selection's other end; the insert mark is the
        // caret.
        if (mark == gtk_text_buffer_get_insert(buffer))
            self->listener.CaretMoved();
    }

    static void PopulatePopup(GtkWidget*, GtkWidget* popup, TextBuffer* self)
    {
        // A touch screen gets a bubble of buttons instead of a menu; it keeps GTK's items only.
        if (!GTK_IS_MENU_SHELL(popup))
            return;
        GtkMenuShell* menu = GTK_MENU_SHELL(popup);
        // Each prepend goes above the last, so the menu reads Undo, Redo, separator, then GTK's
        // items.
        gtk_menu_shell_prepend(menu, gtk_separator_menu_item_new());
        const struct
        {
            const char* label;
            bool enabled;
            GCallback activate;
        } items[] = {
            // Prepended, so in reverse order.
            {"_Redo", self->listener.CanRedoNow(),
             G_CALLBACK(+[](GtkMenuItem*, TextBuffer* buffer) { buffer->text.Redo(); })},
            {"_Undo", self->listener.CanUndoNow(),
             G_CALLBACK(+[](GtkMenuItem*, TextBuffer* buffer) { buffer->text.Undo(); })},
        };
        for (const auto& entry : items)
        {
            GtkWidget* item = gtk_menu_item_new_with_mnemonic(entry.label);
            gtk_widget_set_sensitive(item, entry.enabled);
            g_signal_connect(item, "activate", entry.activate, self);
            gtk_menu_shell_prepend(menu, item);
        }
        gtk_widget_show_all(popup);
    }
};

TextBuffer::TextBuffer(wxTextCtrl& text, TextBufferListener& listener)
    : text(text), listener(listener), view(text.GetConnectWidget()),
      buffer(gtk_text_view_get_buffer(GTK_TEXT_VIEW(view)))
{
    handlers[0] =
        g_signal_connect(buffer, "begin-user-action", G_CALLBACK(Signals::BeginUserAction), this);
    handlers[1] =
        g_signal_connect(buffer, "end-user-action", G_CALLBACK(Signals::EndUserAction), this);
    handlers[2] = g_signal_connect(buffer, "insert-text", G_CALLBACK(Signals::InsertText), this);
    handlers[3] = g_signal_connect(buffer, "delete-range", G_CALLBACK(Signals::DeleteRange), this);
    // Connected after, so the listener hears of the caret once GTK has handled the move; the
    // insert and delete handlers above run before the text changes.
    handlers[4] = g_signal_connect_after(buffer, "mark-set", G_CALLBACK(Signals::MarkSet), this);
    popupHandler =
        g_signal_connect(view, "populate-popup", G_CALLBACK(Signals::PopulatePopup), this);
}

TextBuffer::~TextBuffer()
{
    for (const unsigned long handler : handlers)
        g_signal_handler_disconnect(buffer, handler);
    g_signal_handler_disconnect(view, popupHandler);
}

wxString TextBuffer::GetText() const
{
    GtkTextIter start, end;
    gtk_text_buffer_get_bounds(buffer, &start, &end);
    return Between(&start, &end);
}

std::string_view TextBuffer::GetUtf8() const
{
    // Before the first read utf8Changes is empty, which differs from any count, even 0. The
    // returned view lasts until a call after a later change replaces the held text.
    if (utf8Changes != changes)
    {
        GtkTextIter start, end;
        gtk_text_buffer_get_bounds(buffer, &start, &end);
        utf8 = {gtk_text_buffer_get_text(buffer, &start, &end, TRUE), g_free};
        utf8Length = std::strlen(utf8.get());
        utf8Changes = changes;
    }
    return {utf8.get(), utf8Length};
}

std::string TextBuffer::GetStart(long characters) const
{
    GtkTextIter start, end;
    gtk_text_buffer_get_start_iter(buffer, &start);
    // An offset past the end gives the end: asking for 200 characters of a text of 50 returns all
    // 50.
    gtk_text_buffer_get_iter_at_offset(buffer, &end, static_cast<gint>(characters));
    const std::unique_ptr<char, void (*)(void*)> text{
        gtk_text_buffer_get_text(buffer, &start, &end, TRUE), g_free};
    return text.get();
}

void TextBuffer::Insert(long pos, const wxString& inserted)
{
    GtkTextIter where;
    gtk_text_buffer_get_iter_at_offset(buffer, &where, static_cast<gint>(pos));
    gtk_text_buffer_insert(buffer, &where, inserted.utf8_str(), -1);
}

void TextBuffer::Remove(long from, long to)
{
    GtkTextIter start, end;
    gtk_text_buffer_get_iter_at_offset(buffer, &start, static_cast<gint>(from));
    gtk_text_buffer_get_iter_at_offset(buffer, &end, static_cast<gint>(to));
    gtk_text_buffer_delete(buffer, &start, &end);
}

void TextBuffer::Select(long from, long to)
{
    GtkTextIter bound, caret;
    gtk_text_buffer_get_iter_at_offset(buffer, &bound, static_cast<gint>(from));
    gtk_text_buffer_get_iter_at_offset(buffer, &caret, static_cast<gint>(to));
    // Sets both marks in one step, so no selection in between appears. Select(9, 4) leaves the
    // caret at 4 and the bound at 9, which GetSelection gives back as 4 and 9.
    gtk_text_buffer_select_range(buffer, &caret, &bound);
}

void TextBuffer::ScrollToCaret()
{
    gtk_text_view_scroll_mark_onscreen(GTK_TEXT_VIEW(view), gtk_text_buffer_get_insert(buffer));
}

void TextBuffer::GetSelection(long& from, long& to) const
{
    GtkTextIter caret, bound;
    gtk_text_buffer_get_iter_at_mark(buffer, &caret, gtk_text_buffer_get_insert(buffer));
    gtk_text_buffer_get_iter_at_mark(buffer, &bound, gtk_text_buffer_get_selection_bound(buffer));
    from = std::min(Offset(&caret), Offset(&bound));
    to = std::max(Offset(&caret), Offset(&bound));
}

// GTK counts nested calls and signals the outermost pair alone, so each call needs its
// EndUserAction or the listener's edit stays open.
void TextBuffer::BeginUserAction()
{
    gtk_text_buffer_begin_user_action(buffer);
}

void TextBuffer::EndUserAction()
{
    gtk_text_buffer_end_user_action(buffer);
}
