#pragma once

#include <wx/string.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

class wxTextCtrl;
struct _GtkTextBuffer;
struct _GtkWidget;

/// Reads the text an edit inserts or removes. Only a listener that keeps the text pays for the
/// copy: a program's change of a long text need not read it at all.
using EditedText = std::function<wxString()>;

/// Hears what happens to the text of a multi-line control, as GTK's text buffer tells it.
class TextBufferListener
{
public:
    virtual ~TextBufferListener() = default;
    /// The user begins an edit (a key, a paste, a cut); `when` is the time of the key press or
    /// click that caused it, not of its handling. Edits may nest.
    virtual void UserActionBegins(std::chrono::steady_clock::time_point when) = 0;
    virtual void UserActionEnds() = 0;
    /// Text is about to be inserted at `pos`, before the control hears of it.
    virtual void Inserting(long pos, const EditedText& text) = 0;
    /// The text from `pos` on is about to be removed.
    virtual void Removing(long pos, const EditedText& text) = 0;
    /// The caret moved to a place of its own (or was moved by an edit).
    virtual void CaretMoved() = 0;
    /// The text's right-click menu is about to open: whether Undo and Redo are available.
    virtual bool CanUndoNow() = 0;
    virtual bool CanRedoNow() = 0;
};

/// The GTK text buffer behind a multi-line wxTextCtrl, in characters: reads and changes its
/// text and selection, reports its edits to a listener, and gives its right-click menu Undo and
/// Redo items that call the control's Undo and Redo.
class TextBuffer
{
public:
    TextBuffer(wxTextCtrl& text, TextBufferListener& listener);
    ~TextBuffer();
    TextBuffer(const TextBuffer&) = delete;
    TextBuffer& operator=(const TextBuffer&) = delete;

    wxString GetText() const;
    /// The text as GTK holds it, in UTF-8. Read from GTK again only after the text changed, so
    /// that saving many notes reads only the ones that changed.
    std::string_view GetUtf8() const;
    /// The first `characters` characters of the text (all of a shorter one), in UTF-8, read
    /// from GTK now: a look at a text's start costs only that start.
    std::string GetStart(long characters) const;
    /// Counts the changes of the text: differs from an earlier count once the text changed.
    unsigned long Changes() const { return changes; }
    void Insert(long pos, const wxString& inserted);
    void Remove(long from, long to);
    /// Selects from `from` to `to`, with the caret at `to`.
    void Select(long from, long to);
    void ScrollToCaret();
    /// The selection's ends, the smaller first.
    void GetSelection(long& from, long& to) const;
    /// Brackets a change as one edit of the user's.
    void BeginUserAction();
    void EndUserAction();

private:
    struct Signals;
    friend struct Signals;

    wxTextCtrl& text;
    TextBufferListener& listener;
    _GtkWidget* view;
    _GtkTextBuffer* buffer;
    unsigned long handlers[5] = {};
    unsigned long popupHandler = 0;
    unsigned long changes = 0;
    /// The text GTK gave at the count of changes `utf8Changes`.
    mutable std::unique_ptr<char, void (*)(void*)> utf8{nullptr, nullptr};
    mutable std::size_t utf8Length = 0;
    mutable std::optional<unsigned long> utf8Changes;
};
