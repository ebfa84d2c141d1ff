#pragma once

#include "app/NoteModel.h"
#include "find/NoteSearch.h"

#include <wx/frame.h>
#include <wx/timer.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class wxButton;
class wxDataViewColumn;
class wxDataViewCtrl;
class wxDataViewEvent;
class wxRadioButton;
class wxSearchCtrl;
class wxStaticText;

/// The All Notes window: every note as a row, filtered as the user types, from which a note is
/// brought to the front. It reads the notes from the model and follows it while it is open;
/// what the user chose it tells the application, which does it.
class AllNotesWindow : public wxFrame, public NoteModel::Listener
{
public:
    struct Actions
    {
        /// Shows note `id` in front with the keyboard, with `match` (bytes of its text)
        /// selected in it when there is one.
        std::function<void(NoteId id, std::optional<TextSpan> match)> goTo;
        /// Asks whether note `id` is to be deleted and deletes it on OK.
        std::function<void(NoteId id)> remove;
        /// Whether note `id` shows on the screen.
        std::function<bool(NoteId id)> isShown;
        /// Shows note `id` (without the keyboard) or hides it by itself.
        std::function<void(NoteId id, bool show)> showAlone;
        /// The deleted notes kept, the last deleted first; nothing, with `why` set, when they
        /// cannot be read.
        std::function<std::optional<std::vector<StoredNote>>(std::string& why)> listDeleted;
        /// Brings the deleted note back, as listDeleted gave it.
        std::function<void(const StoredNote& note)> restoreDeleted;
        /// Asks whether the deleted note is to go for good, and takes it out on OK.
        std::function<void(const StoredNote& note)> forgetDeleted;
        /// Lets the user choose a daily snapshot to bring notes back from.
        std::function<void()> restoreSnapshot;
    };

    /// A window over `model`, which must outlive it, at `place` (the default place where it
    /// is empty).
    AllNotesWindow(NoteModel& model, Actions actions, const wxRect& place);
    ~AllNotesWindow() override;
    /// Asked for at every paint behind the list, which each key redraws.
    wxVisualAttributes GetDefaultAttributes() const override;
    /// The toolkit's idle upkeep of the window's controls, without idle events: none of them
    /// handles one (see RunIdleUpkeep).
    bool SendIdleEvents(wxIdleEvent& event) override;

    /// Notes were hidden or shown: the rows show it.
    void NotesShownChanged() { Filter(); }
    /// Puts `words` in the search field, as if typed.
    void Search(const wxString& words);
    /// The notes of the rows, top down.
    std::vector<NoteId> Rows() const;
    /// The note of the selected row, if any.
    std::optional<NoteId> Selected() const;
    /// What the window says of the count of notes ("41 notes", "3 of 41 notes").
    wxString CountText() const;
    /// The text a row shows (its title and its second line, marked up) for note `id`.
    wxString RowText(NoteId id) const;
    /// Hides the selected row's note by itself when it shows, shows it when it is hidden.
    void ToggleSelectedShown();
    /// Shows the deleted notes kept ("Recently Deleted") in place of the notes, or the notes
    /// again.
    void ShowDeleted(bool show);
    bool ShowsDeleted() const { return showingDeleted; }
    /// The titles of the rows the list shows, top down, as they read ("(empty note)" for a note
    /// without text, "(no note)" for a row that stands for none).
    std::vector<std::string> RowTitles() const;

    void NoteAdded(const NoteRecord& note, NoteOrigin origin) override;
    void NoteChanged(const NoteRecord& note, unsigned values) override;
    void NoteRemoved(const NoteRecord& note) override;
    void NotesReordered() override;
    void NoteTyped(const NoteRecord& note) override;

private:
    class RowsModel;
    class EyeRenderer;

    /// What the window knows of one note's text, made again when the text changes.
    struct Entry
    {
        std::unique_ptr<FoldedText> folded;
        std::optional<std::string> title;
        std::string nextLine;
        bool stale = true;
    };
    /// A row: its note and where the search matched in it (folded bytes).
    struct Row
    {
        NoteId id;
        TextSpan match;
        /// What it shows: the note's colour, whether it is on the screen and its text, marked
        /// up.
        Rgb colour;
        bool shown;
        /// Made when it is first shown.
        mutable std::optional<wxString> text;
        /// In Recently Deleted: the deleted note's place among `deleted`.
        std::size_t deletedIndex = 0;
    };

    Entry& EntryOf(NoteId id);
    wxString TextOf(const Row& row) const;
    /// The text of row `row`, made now if it was not yet.
    const wxString& TextAt(size_t row) const;
    /// The rows again from the notes and the search, keeping the selected note selected.
    void Filter();
    void Select(size_t row);
    void GoToSelected();
    void OnSearchText(wxCommandEvent& event);
    void OnCharHook(wxKeyEvent& event);
    void OnActivated(wxDataViewEvent& event);
    void ToggleShown(NoteId id);
    void OnTypedWait(wxTimerEvent& event);
    void OnListSize(wxSizeEvent& event);
    /// The deleted notes kept, read again, and the rows with them.
    void ReadDeleted();
    /// The selected row, if any.
    std::optional<std::size_t> SelectedRow() const;
    wxString DeletedTextOf(const Row& row) const;

    NoteModel& model;
    Actions actions;
    wxSearchCtrl* searchField = nullptr;
    wxDataViewCtrl* list = nullptr;
    wxDataViewColumn* textColumn = nullptr;
    wxStaticText* count = nullptr;
    wxRadioButton* notesView = nullptr;
    wxRadioButton* deletedView = nullptr;
    wxButton* snapshotButton = nullptr;
    bool showingDeleted = false;
    /// The rows stand for other notes than before, however alike: the list is made again.
    bool otherRows = false;
    /// The deleted notes kept, the last deleted first, as last read; why they could not be.
    std::vector<StoredNote> deleted;
    std::vector<std::unique_ptr<FoldedText>> deletedFolded;
    std::string deletedError;
    wxObjectDataPtr<RowsModel> rowsModel;
    SearchQuery query{""};
    std::map<NoteId, Entry> entries;
    std::vector<Row> rows;
    /// Typing into a note is followed once it pauses, not at every key.
    wxTimer typedWait;
};
