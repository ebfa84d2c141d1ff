#include "note/UndoRecorder.h"

#include <wx/textctrl.h>

#include <gtk/gtk.h>

#include <algorithm>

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

struct UndoRecorder::Signals
{
    static void BeginUserAction(GtkTextBuffer*, UndoRecorder* self)
    {
        if (self->applying || self->userActionDepth++ > 0)
            return;
        self->Reconcile();
        // The time of the key press, not of its handling: a busy moment of the program must
        // not split what the user typed in one go.
        const guint32 time = gtk_get_current_event_time();
        const EditHistory::Clock::time_point when =
            time != GDK_CURRENT_TIME
                ? EditHistory::Clock::time_point(std::chrono::milliseconds(time))
                : EditHistory::Clock::now();
        self->history->BeginEdit(self->CurrentSelection(), when);
    }

    static void EndUserAction(GtkTextBuffer*, UndoRecorder* self)
    {
        if (self->applying || self->userActionDepth == 0 || --self->userActionDepth > 0)
            return;
        self->history->EndEdit(self->CurrentSelection());
    }

    // Runs before GTK inserts the text (and before the text control hears of the change), but
    // after wx's own handler, which may stop an insertion to make it itself.
    static void InsertText(GtkTextBuffer*, GtkTextIter* where, gchar* text, gint length,
                           UndoRecorder* self)
    {
        if (self->applying)
            return;
        if (self->userActionDepth > 0)
        {
            self->history->Inserted(Offset(where),
                                    wxString::FromUTF8(text, static_cast<size_t>(length)));
            self->userChanged = true;
        }
        else if (!self->programChanged)
            self->ProgramChange(self->GetText());
    }

    static void DeleteRange(GtkTextBuffer*, GtkTextIter* start, GtkTextIter* end,
                            UndoRecorder* self)
    {
        if (self->applying)
            return;
        if (self->userActionDepth > 0)
        {
            self->history->Removed(Offset(start), Between(start, end));
            self->userChanged = true;
        }
        else if (!self->programChanged)
            self->ProgramChange(self->GetText());
    }

    // A caret that moves other than by an edit ends the run of typing.
    static void MarkSet(GtkTextBuffer* buffer, GtkTextIter*, GtkTextMark* mark, UndoRecorder* self)
    {
        if (!self->applying && self->userActionDepth == 0 &&
            mark == gtk_text_buffer_get_insert(buffer))
            self->history->BreakRun();
    }

    static void PopulatePopup(GtkWidget*, GtkWidget* popup, UndoRecorder* self)
    {
        // A touch screen gets a bubble of buttons instead of a menu; it keeps GTK's items only.
        if (!GTK_IS_MENU_SHELL(popup))
            return;
        GtkMenuShell* menu = GTK_MENU_SHELL(popup);
        gtk_menu_shell_prepend(menu, gtk_separator_menu_item_new());
        const struct
        {
            const char* label;
            bool enabled;
            GCallback activate;
        } items[] = {
            // Prepended, so in reverse order.
            {"_Redo", self->CanRedo(),
             G_CALLBACK(+[](GtkMenuItem*, UndoRecorder* recorder) { recorder->text.Redo(); })},
            {"_Undo", self->CanUndo(),
             G_CALLBACK(+[](GtkMenuItem*, UndoRecorder* recorder) { recorder->text.Undo(); })},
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

UndoRecorder::UndoRecorder(wxTextCtrl& text)
    : text(text), buffer(nullptr), view(text.GetConnectWidget()),
      history(std::make_unique<EditHistory>())
{
    buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(view));
    bufferHandlers = {
        g_signal_connect(buffer, "begin-user-action", G_CALLBACK(Signals::BeginUserAction), this),
        g_signal_connect(buffer, "end-user-action", G_CALLBACK(Signals::EndUserAction), this),
        g_signal_connect(buffer, "insert-text", G_CALLBACK(Signals::InsertText), this),
        g_signal_connect(buffer, "delete-range", G_CALLBACK(Signals::DeleteRange), this),
        g_signal_connect_after(buffer, "mark-set", G_CALLBACK(Signals::MarkSet), this),
    };
    popupHandler =
        g_signal_connect(view, "populate-popup", G_CALLBACK(Signals::PopulatePopup), this);
}

UndoRecorder::~UndoRecorder()
{
    for (const unsigned long handler : bufferHandlers)
        g_signal_handler_disconnect(buffer, handler);
    g_signal_handler_disconnect(view, popupHandler);
}

bool UndoRecorder::CanUndo()
{
    Reconcile();
    return history->CanUndo();
}

bool UndoRecorder::CanRedo()
{
    Reconcile();
    return history->CanRedo();
}

void UndoRecorder::Undo()
{
    Reconcile();
    history->Undo(*this);
}

void UndoRecorder::Redo()
{
    Reconcile();
    history->Redo(*this);
}

bool UndoRecorder::TakeUserChange()
{
    const bool changed = userChanged;
    userChanged = false;
    return changed;
}

void UndoRecorder::AsOneEdit(const std::function<void()>& change)
{
    gtk_text_buffer_begin_user_action(buffer);
    change();
    gtk_text_buffer_end_user_action(buffer);
}

std::unique_ptr<EditHistory> UndoRecorder::TakeHistory()
{
    Reconcile();
    std::unique_ptr<EditHistory> taken = std::move(history);
    history = std::make_unique<EditHistory>();
    return taken;
}

void UndoRecorder::SetHistory(std::unique_ptr<EditHistory> taken)
{
    history = std::move(taken);
    // Whatever the program did to this control so far built the text the history belongs to.
    programChanged = false;
    beforeProgramChange.clear();
    history->BreakRun();
}

wxString UndoRecorder::GetText() const
{
    GtkTextIter start, end;
    gtk_text_buffer_get_bounds(buffer, &start, &end);
    return Between(&start, &end);
}

void UndoRecorder::Insert(long pos, const wxString& inserted)
{
    GtkTextIter where;
    gtk_text_buffer_get_iter_at_offset(buffer, &where, static_cast<gint>(pos));
    applying = true;
    userChanged = true;
    gtk_text_buffer_insert(buffer, &where, inserted.utf8_str(), -1);
    applying = false;
}

void UndoRecorder::Remove(long from, long to)
{
    GtkTextIter start, end;
    gtk_text_buffer_get_iter_at_offset(buffer, &start, static_cast<gint>(from));
    gtk_text_buffer_get_iter_at_offset(buffer, &end, static_cast<gint>(to));
    applying = true;
    userChanged = true;
    gtk_text_buffer_delete(buffer, &start, &end);
    applying = false;
}

void UndoRecorder::Select(long from, long to)
{
    GtkTextIter bound, caret;
    gtk_text_buffer_get_iter_at_offset(buffer, &bound, static_cast<gint>(from));
    gtk_text_buffer_get_iter_at_offset(buffer, &caret, static_cast<gint>(to));
    applying = true;
    gtk_text_buffer_select_range(buffer, &caret, &bound);
    applying = false;
    gtk_text_view_scroll_mark_onscreen(GTK_TEXT_VIEW(view), gtk_text_buffer_get_insert(buffer));
}

EditHistory::Selection UndoRecorder::CurrentSelection() const
{
    GtkTextIter caret, bound;
    gtk_text_buffer_get_iter_at_mark(buffer, &caret, gtk_text_buffer_get_insert(buffer));
    gtk_text_buffer_get_iter_at_mark(buffer, &bound, gtk_text_buffer_get_selection_bound(buffer));
    return EditHistory::Selection{std::min(Offset(&caret), Offset(&bound)),
                                  std::max(Offset(&caret), Offset(&bound))};
}

void UndoRecorder::Reconcile()
{
    if (!programChanged)
        return;
    programChanged = false;
    if (GetText() != beforeProgramChange)
        history->Clear();
    else
        history->BreakRun();
    beforeProgramChange.clear();
}

void UndoRecorder::ProgramChange(const wxString& before)
{
    programChanged = true;
    beforeProgramChange = before;
}
