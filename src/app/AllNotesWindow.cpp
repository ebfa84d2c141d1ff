/*
 * Shows the model's notes, or the deleted ones, as a list narrowed by a search field. A change of
 * query, view or model ends in Filter, which builds new rows and either resets the list or has
 * single rows drawn again; the list then pulls colour, eye and text through RowsModel, and a row's
 * text is made on that first request. Searching works on folded copies kept per note and folded
 * again once marked stale, so a span found there must pass through Original before it is used on
 * the note's own text. The two views share the rows: one of a live note is known by its id, one of
 * a deleted note by its index into the deleted notes. Whatever needs the old rows or the old
 * selection must read them before Filter swaps the rows.
 */
#include "app/AllNotesWindow.h"

#include "app/CommandClient.h"
#include "platform/FrameAttributes.h"
#include "platform/IdleUpkeep.h"

#include <wx/button.h>
#include <wx/dataview.h>
#include <wx/dcmemory.h>
#include <wx/radiobut.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/srchctrl.h>
#include <wx/stattext.h>

#include <algorithm>

namespace
{
// How long a key typed in a note waits before the list is filtered again. Further keys do not
// restart the wait, so steady typing still refreshes the list.
constexpr int typedWaitMs = 300;
constexpr int chipSize = 16;
constexpr int chipColumnWidth = chipSize + 8;
constexpr int eyeWidth = 14;
constexpr int eyeHeight = 8;
constexpr int eyeColumnWidth = eyeWidth + 12;
/// What GTK's list takes beyond the widths of its columns: without it, the list scrolls sideways
/// by a few pixels.
constexpr int listSlack = 4;
// Used when no place is given; its width also serves as the text column's first width, until
// OnListSize sets the real one.
const wxSize defaultSize(420, 480);

/// Appends `text` to `markup`, safe to stand in Pango markup.
void AppendEscaped(std::string& markup, const std::string& text)
{
    // Going byte by byte is right for UTF-8, as these three characters are ASCII and cannot occur
    // inside a longer sequence. "a<b" comes out as "a&lt;b"; unescaped, it would break the markup
    // of the whole row.
    for (const char c : text)
    {
        if (c == '&')
            markup += "&amp;";
        else if (c == '<')
            markup += "&lt;";
        else if (c == '>')
            markup += "&gt;";
        else
            markup += c;
    }
}

/// A small square in a note's colour, framed so that pale colours show on a white list.
wxBitmap Chip(const Rgb& colour)
{
    wxBitmap chip(chipSize, chipSize);
    wxMemoryDC dc(chip);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    dc.SetPen(wxPen(wxColour(128, 128, 128)));
    dc.SetBrush(wxBrush(wxColour(colour.red, colour.green, colour.blue)));
    // One pixel in from each side: a 14 by 14 frame on the 16 by 16 bitmap, with a white margin
    // around it.
    dc.DrawRectangle(1, 1, chipSize - 2, chipSize - 2);
    // A bitmap has to leave the memory DC before it is used elsewhere.
    dc.SelectObject(wxNullBitmap);
    return chip;
}
} // namespace

/// A row's eye: open while its note is on the screen, shut while it is hidden; a click on it
/// hides or shows the note by itself.
class AllNotesWindow::EyeRenderer : public wxDataViewCustomRenderer
{
public:
    // The type name must match the variant RowsModel gives for this column, a bool. The
    // activatable mode is what brings a click to ActivateCell.
    explicit EyeRenderer(AllNotesWindow& window)
        : wxDataViewCustomRenderer("bool", wxDATAVIEW_CELL_ACTIVATABLE, wxALIGN_CENTER),
          window(window)
    {
    }

    bool SetValue(const wxVariant& value) override
    {
        // One renderer serves all rows of the column, so this holds the state of the row about to
        // be drawn and nothing lasting.
        open = value.GetBool();
        return true;
    }
    bool GetValue(wxVariant& value) const override
    {
        value = open;
        return true;
    }
    wxSize GetSize() const override { return wxSize(eyeWidth, eyeHeight * 2); }

    bool Render(wxRect cell, wxDC* dc, int state) override
    {
        const wxColour ink = (state & wxDATAVIEW_CELL_SELECTED)
                                 ? wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHTTEXT)
                                 : wxSystemSettings::GetColour(wxSYS_COLOUR_GRAYTEXT);
        // Centres the eye in whatever cell it gets: in one 26 pixels wide it starts (26 - 14) / 2
        // = 6 pixels from the left.
        const wxRect eye(cell.x + (cell.width - eyeWidth) / 2,
                         cell.y + (cell.height - eyeHeight) / 2, eyeWidth, eyeHeight);
        dc->SetPen(wxPen(ink, 1));
        if (open)
        {
            dc->SetBrush(*wxTRANSPARENT_BRUSH);
            dc->DrawEllipse(eye);
            dc->SetBrush(wxBrush(ink));
            dc->DrawCircle(eye.x + eyeWidth / 2, eye.y + eyeHeight / 2, eyeHeight / 3);
            return true;
        }
        // The lower lid and its lashes.
        dc->SetBrush(*wxTRANSPARENT_BRUSH);
        // The box is raised by half its height, 4 pixels, so that the lower half of the ellipse,
        // from 180 to 360 degrees, ends at the middle of the cell rather than below it.
        dc->DrawEllipticArc(eye.x, eye.y - eyeHeight / 2, eyeWidth, eyeHeight, 180, 360);
        const int lid = eye.y + eyeHeight / 2;
        // The outer two lashes start one pixel higher than the middle one, because the lid curves
        // upwards towards its ends.
        for (const int x : {eye.x + 3, eye.x + eyeWidth / 2, eye.x + eyeWidth - 3})
            dc->DrawLine(x, lid - (x == eye.x + eyeWidth / 2 ? 0 : 1), x, lid + 3);
        return true;
    }

    bool ActivateCell(const wxRect&, wxDataViewModel*, const wxDataViewItem& item, unsigned,
                      const wxMouseEvent*) override;

private:
    AllNotesWindow& window;
    bool open = true;
};

/// The rows as the list asks for them: only those it shows are ever drawn.
class AllNotesWindow::RowsModel : public wxDataViewVirtualListModel
{
public:
    explicit RowsModel(AllNotesWindow& window) : wxDataViewVirtualListModel(0), window(window) {}

    void GetValueByRow(wxVariant& value, unsigned row, unsigned column) const override
    {
        // Filter swaps in the new rows before it resets the model's count, so the list may still
        // ask for a row past the end; the value is then left as it came.
        if (row >= window.rows.size())
            return;
        const Row& shown = window.rows[row];
        if (column == 0)
        {
            // Packs the colour into one number as the key of the cache: 255, 255, 192 becomes
            // 0xFFFFC0.
            const unsigned key = unsigned(shown.colour.red) << 16 |
                                 unsigned(shown.colour.green) << 8 | shown.colour.blue;
            auto chip = chips.find(key);
            if (chip == chips.end())
                chip = chips.emplace(key, Chip(shown.colour)).first;
            value << chip->second;
        }
        else if (column == 1)
            value = shown.shown;
        else
            value = window.TextAt(row);
    }

    // Nothing is edited through the model: a click on the eye goes to the window by way of
    // ActivateCell, and Filter later reads the state back from actions.isShown.
    bool SetValueByRow(const wxVariant&, unsigned, unsigned) override { return false; }

private:
    AllNotesWindow& window;
    /// Drawn once for each colour.
    mutable std::map<unsigned, wxBitmap> chips;
};

// Changes no value of the cell itself. It turns the item into a row and that into a note id, which
// ToggleShown acts on; a click on an item past the rows does nothing.
bool AllNotesWindow::EyeRenderer::ActivateCell(const wxRect&, wxDataViewModel*,
                                               const wxDataViewItem& item, unsigned,
                                               const wxMouseEvent*)
{
    const unsigned row = window.rowsModel->GetRow(item);
    if (row < window.rows.size())
        window.ToggleShown(window.rows[row].id);
    return true;
}

// The order matters: the controls, columns and sizers must exist before the window listens to the
// model and calls Filter, since Filter uses the list, the count and its sizer. An empty place
// gives the default size and a centred window.
AllNotesWindow::AllNotesWindow(NoteModel& model, Actions actions, const wxRect& place)
    : wxFrame(nullptr, wxID_ANY, "All Notes", place.GetPosition(),
              place.IsEmpty() ? defaultSize : place.GetSize()),
      model(model), actions(std::move(actions))
{
    searchField = new wxSearchCtrl(this, wxID_ANY);
    list = new wxDataViewCtrl(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                              wxDV_SINGLE | wxDV_NO_HEADER);
    rowsModel = new RowsModel(*this);
    list->AssociateModel(rowsModel.get());
    // Columns of fixed widths, so that the list measures only the rows it shows, never all.
    list->AppendBitmapColumn(wxString(), 0, wxDATAVIEW_CELL_INERT, chipColumnWidth);
    list->AppendColumn(
        new wxDataViewColumn(wxString(), new EyeRenderer(*this), 1, eyeColumnWidth));
    // The cells hold Pango markup, so any note text put into them has to go through AppendEscaped
    // first.
    auto* text = new wxDataViewTextRenderer("string", wxDATAVIEW_CELL_INERT, wxALIGN_LEFT);
    text->EnableMarkup();
    text->EnableEllipsize(wxELLIPSIZE_END);
    textColumn = new wxDataViewColumn(wxString(), text, 2, defaultSize.x);
    list->AppendColumn(textColumn);
    count = new wxStaticText(this, wxID_ANY, wxString());
    // Below the list, so that Tab still goes from the search field to the rows.
    notesView =
        new wxRadioButton(this, wxID_ANY, "Notes", wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
    deletedView = new wxRadioButton(this, wxID_ANY, "Recently Deleted");

    auto* views = new wxBoxSizer(wxHORIZONTAL);
    views->Add(notesView, wxSizerFlags().Centre().Border(wxRIGHT, 12));
    views->Add(deletedView, wxSizerFlags().Centre());
    views->AddStretchSpacer();
    views->Add(count, wxSizerFlags().Centre());
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(searchField, wxSizerFlags().Expand().Border(wxALL, 6));
    sizer->Add(list, wxSizerFlags(1).Expand().Border(wxLEFT | wxRIGHT, 6));
    sizer->Add(views, wxSizerFlags().Expand().Border(wxALL, 6));
    SetSizer(sizer);
    if (place.IsEmpty())
        Centre();

    searchField->Bind(wxEVT_TEXT, &AllNotesWindow::OnSearchText, this);
    // The frame gets each key here before the focused control does, which lets OnCharHook take
    // keys from both the field and the list.
    Bind(wxEVT_CHAR_HOOK, &AllNotesWindow::OnCharHook, this);
    list->Bind(wxEVT_DATAVIEW_ITEM_ACTIVATED, &AllNotesWindow::OnActivated, this);
    list->Bind(wxEVT_SIZE, &AllNotesWindow::OnListSize, this);
    notesView->Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { ShowDeleted(false); });
    deletedView->Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { ShowDeleted(true); });
    typedWait.Bind(wxEVT_TIMER, &AllNotesWindow::OnTypedWait, this);
    model.AddListener(*this);
    Filter();
    searchField->SetFocus();
}

AllNotesWindow::~AllNotesWindow()
{
    // Without this the model would go on telling a destroyed window of its changes.
    model.RemoveListener(*this);
}

wxVisualAttributes AllNotesWindow::GetDefaultAttributes() const
{
    return FrameAttributes(*this);
}

// The base class's version is not called here; RunIdleUpkeep stands in its place, and false asks
// for no further idle events.
bool AllNotesWindow::SendIdleEvents(wxIdleEvent&)
{
    RunIdleUpkeep(*this);
    return false;
}

void AllNotesWindow::Search(const wxString& words)
{
    // SetValue sends a text event, unlike ChangeValue, so OnSearchText sets the query and filters
    // without a call from here.
    searchField->SetValue(words);
    searchField->SetInsertionPointEnd();
}

// In list order. Rows of deleted notes all carry the id 0, so the ids tell notes apart only in the
// view of live notes.
std::vector<NoteId> AllNotesWindow::Rows() const
{
    std::vector<NoteId> ids;
    for (const Row& row : rows)
        ids.push_back(row.id);
    return ids;
}

// Gives 0, not nullopt, for a selected deleted note, so code acting on the id has to check
// showingDeleted as well.
std::optional<NoteId> AllNotesWindow::Selected() const
{
    const std::optional<std::size_t> row = SelectedRow();
    if (!row)
        return std::nullopt;
    return rows[*row].id;
}

// Without a query it gives the total alone; with one, the matches too, as in "1 of 3 notes". A
// failure to read the deleted notes takes the place of their count, so that an empty list is not
// mistaken for none deleted.
wxString AllNotesWindow::CountText() const
{
    if (showingDeleted)
    {
        if (!deletedError.empty())
            return wxString::FromUTF8("The deleted notes cannot be read: " + deletedError);
        const wxString kept = deleted.size() == 1
                                  ? wxString("1 deleted note")
                                  : wxString::Format("%zu deleted notes", deleted.size());
        return query.IsEmpty() ? kept : wxString::Format("%zu of %s", rows.size(), kept);
    }
    const size_t all = model.Notes().size();
    const wxString notes = all == 1 ? wxString("1 note") : wxString::Format("%zu notes", all);
    if (query.IsEmpty())
        return notes;
    return wxString::Format("%zu of %s", rows.size(), notes);
}

// Made afresh rather than taken from the row's cached text; empty when the note is not among the
// rows, for instance because the query leaves it out.
wxString AllNotesWindow::RowText(NoteId id) const
{
    const auto row =
        std::find_if(rows.begin(), rows.end(), [id](const Row& each) { return each.id == id; });
    return row == rows.end() ? wxString() : TextOf(*row);
}

std::vector<std::string> AllNotesWindow::RowTitles() const
{
    // As many as the list shows: a row it shows for no note reads as such.
    std::vector<std::string> titles;
    for (unsigned i = 0; i < rowsModel->GetCount(); ++i)
    {
        if (i >= rows.size())
        {
            titles.emplace_back("(no note)");
            continue;
        }
        const Row& row = rows[i];
        const std::string& text =
            showingDeleted ? deleted[row.deletedIndex].text : model.Find(row.id)->values.text;
        titles.push_back(NoteTitle(text).value_or("(empty note)"));
    }
    return titles;
}

// Two lines of markup: the title with the time of deletion, then the line after the title. With a
// query, a match outside the title puts a snippet around it on the second line instead, so the row
// shows why it was found.
wxString AllNotesWindow::DeletedTextOf(const Row& row) const
{
    const StoredNote& note = deleted[row.deletedIndex];
    std::string second = NoteNextLine(note.text);
    if (!query.IsEmpty())
    {
        // The match counts in the folded text, whose length may differ from the note's, so it is
        // mapped back before the note's text is cut with it.
        const TextSpan match = deletedFolded[row.deletedIndex]->Original(note.text, row.match);
        if (!InTitleLine(note.text, match.from))
            second = MatchSnippet(note.text, match);
    }
    std::string markup;
    if (const std::optional<std::string> title = NoteTitle(note.text))
    {
        markup += "<b>";
        AppendEscaped(markup, *title);
        markup += "</b>";
    }
    else
        markup += "<i>(empty note)</i>";
    markup += "  <small>deleted " + DeletionTime(note.deletedAt) + "</small>\n<small>";
    AppendEscaped(markup, second);
    markup += "</small>";
    return wxString::FromUTF8(markup);
}

wxString AllNotesWindow::TextOf(const Row& row) const
{
    if (showingDeleted)
        return DeletedTextOf(row);
    const auto found = entries.find(row.id);
    const NoteRecord* note = model.Find(row.id);
    // A removed note loses its entry at once but keeps its row until the queued refresh; such a
    // row reads as empty for that while.
    if (found == entries.end() || note == nullptr)
        return wxString();
    const Entry& entry = found->second;
    std::string second = entry.nextLine;
    // An entry made by a mark of NoteTyped or NoteChanged may have no folded text until EntryOf
    // fills it.
    if (!query.IsEmpty() && entry.folded)
    {
        const std::string& text = note->values.text;
        const TextSpan match = entry.folded->Original(text, row.match);
        // A match the title shows already leaves the second line to the next one.
        if (!InTitleLine(text, match.from))
            second = MatchSnippet(text, match);
    }
    // Built in bytes and made a wxString once: rows are made again as the user types.
    std::string markup;
    // Faded rather than grey, so that it reads on the selection's colour too.
    if (!row.shown)
        markup += "<span alpha=\"55%\">";
    if (entry.title)
    {
        markup += "<b>";
        AppendEscaped(markup, *entry.title);
        markup += "</b>";
    }
    else
        markup += "<i>(empty note)</i>";
    if (!row.shown)
        markup += " <i>(hidden)</i>";
    markup += "\n<small>";
    AppendEscaped(markup, second);
    markup += "</small>";
    if (!row.shown)
        markup += "</span>";
    return wxString::FromUTF8(markup);
}

// Makes a row's markup on the first request and keeps it in the row. Nothing has to clear it, as
// Filter builds new rows without text; for the same reason the reference holds only until the next
// Filter.
const wxString& AllNotesWindow::TextAt(size_t row) const
{
    const Row& shown = rows[row];
    if (!shown.text)
        shown.text = TextOf(shown);
    return *shown.text;
}

// Creates the entry if there is none and redoes the folding, title and next line only when it is
// stale. Typing in the search field therefore costs one match per note and no new folding.
AllNotesWindow::Entry& AllNotesWindow::EntryOf(NoteId id)
{
    Entry& entry = entries[id];
    if (entry.stale)
    {
        const std::string& text = model.Text(id);
        entry.folded = std::make_unique<FoldedText>(text);
        entry.title = NoteTitle(text);
        entry.nextLine = NoteNextLine(text);
        entry.stale = false;
    }
    return entry;
}

// Builds the rows anew from the query and the current view, then takes one of two ways: if the
// notes and their order are unchanged, only visible rows that differ are redrawn; otherwise the
// model is reset and a selection chosen.
void AllNotesWindow::Filter()
{
    // Ids start at 1: 0 is no note.
    const NoteId selected = rows.empty() ? 0 : Selected().value_or(0);
    // Read before the swap below, as SelectedRow checks the list's item against the present rows.
    const std::optional<std::size_t> selectedRow = SelectedRow();
    std::vector<Row> matching;
    if (showingDeleted)
    {
        // A deleted row has the id 0 and counts as shown; its last value, the index, leads back to
        // both its note and its folded text.
        for (std::size_t i = 0; i < deleted.size(); ++i)
            if (const std::optional<TextSpan> match = query.Match(*deletedFolded[i]))
                matching.push_back({0, *match, deleted[i].noteColour, true, std::nullopt, i});
    }
    else
        for (const NoteRecord& note : model.Notes())
        {
            const Entry& entry = EntryOf(note.id);
            // With no isShown action every note counts as shown.
            if (const std::optional<TextSpan> match = query.Match(*entry.folded))
                matching.push_back({note.id, *match, note.values.noteColour,
                                    !actions.isShown || actions.isShown(note.id), std::nullopt});
        }
    // Order counts too: ids 3, 5, 9 against 3, 9, 5 are not the same. Deleted rows differ by index
    // alone, so two different sets of two both read 0, 1; otherRows is there to rule that out.
    const bool sameNotes =
        !otherRows && std::equal(matching.begin(), matching.end(), rows.begin(), rows.end(),
                                 [](const Row& a, const Row& b)
                                 { return a.id == b.id && a.deletedIndex == b.deletedIndex; });
    otherRows = false;
    // From here on `matching` holds the old rows, which the comparison below relies on.
    std::swap(rows, matching);
    if (const wxString counted = CountText(); counted != count->GetLabel())
    {
        count->SetLabel(counted);
        // Its row gives it the width of its new words.
        count->GetContainingSizer()->Layout();
    }
    // The same notes as before: the selection stays, and of the rows on the screen only those
    // that show something else are drawn again. A row's text is made when the list shows it.
    if (sameNotes)
    {
        const wxDataViewItem top = list->GetTopItem();
        const size_t first = top.IsOk() ? rowsModel->GetRow(top) : 0;
        // Two rows beyond a page cover those cut off at the top and bottom: with the first at 10
        // and 15 to a page, rows 10 to 26 are checked, or fewer if the rows end sooner.
        const size_t last =
            std::min(rows.size(), first + static_cast<size_t>(list->GetCountPerPage()) + 2);
        // An old row without text was not yet asked for, so it is announced in any case. Texts are
        // compared because a new query can move the snippet while the note stays the same; TextAt
        // also leaves the new text ready for drawing.
        for (size_t i = first; i < last; ++i)
            if (!matching[i].text || TextAt(i) != *matching[i].text ||
                rows[i].colour != matching[i].colour || rows[i].shown != matching[i].shown)
                rowsModel->RowChanged(static_cast<unsigned>(i));
        return;
    }
    // Gives the list its new count; the row numbers now mean other notes, so the selection is made
    // again below.
    rowsModel->Reset(static_cast<unsigned>(rows.size()));
    if (rows.empty())
        return;
    // A deleted note restored or gone for good leaves the selection on the row after it.
    if (showingDeleted)
    {
        // The same row number, held within the list: with row 2 of three gone, two are left and
        // row 1 is selected.
        Select(std::min(selectedRow.value_or(0), rows.size() - 1));
        return;
    }
    const auto kept =
        std::find_if(rows.begin(), rows.end(), [&](const Row& row) { return row.id == selected; });
    // The selection follows the note to its new row; if the query leaves that note out, the first
    // row gets it.
    Select(kept == rows.end() ? 0 : static_cast<size_t>(kept - rows.begin()));
}

// An item past the present rows counts as no selection, so callers can index rows with the result
// unchecked.
std::optional<std::size_t> AllNotesWindow::SelectedRow() const
{
    const wxDataViewItem item = list->GetSelection();
    if (!item.IsOk())
        return std::nullopt;
    const unsigned row = rowsModel->GetRow(item);
    if (row >= rows.size())
        return std::nullopt;
    return row;
}

void AllNotesWindow::ShowDeleted(bool show)
{
    // Set first, as OnListSize, Filter and the texts all depend on it. Setting the radio button
    // below sends no event, so this does not call itself.
    showingDeleted = show;
    (show ? deletedView : notesView)->SetValue(true);
    // A deleted note is on no screen: no eye.
    list->GetColumn(1)->SetHidden(show);
    // Beside the deleted notes, where one looks for what is lost; made when first shown, as
    // a button costs the opening of the window a tenth more.
    if (show && snapshotButton == nullptr)
    {
        snapshotButton = new wxButton(this, wxID_ANY, "Restore from a snapshot...");
        snapshotButton->Bind(wxEVT_BUTTON,
                             [this](wxCommandEvent&) { this->actions.restoreSnapshot(); });
        GetSizer()->Add(snapshotButton,
                        wxSizerFlags().Right().Border(wxLEFT | wxRIGHT | wxBOTTOM, 6));
    }
    if (snapshotButton != nullptr)
        snapshotButton->Show(show);
    Layout();
    // Rows of one view must not be compared with those of the other.
    otherRows = true;
    if (show)
        ReadDeleted();
    else
        Filter();
    // Hiding or showing the eye changes the room for the text though the list keeps its size, so
    // the handler is run by hand.
    wxSizeEvent resized(list->GetSize());
    OnListSize(resized);
}

// Reads the deleted notes and folds each one, keeping `deleted` and `deletedFolded` in step, since
// one index serves both. If the reading fails the list is empty and CountText shows the error.
void AllNotesWindow::ReadDeleted()
{
    deletedError.clear();
    std::optional<std::vector<StoredNote>> kept;
    if (actions.listDeleted)
        kept = actions.listDeleted(deletedError);
    deleted = kept.value_or(std::vector<StoredNote>());
    deletedFolded.clear();
    for (const StoredNote& note : deleted)
        deletedFolded.push_back(std::make_unique<FoldedText>(note.text));
    // Other notes now, though maybe as many, or none as before.
    otherRows = true;
    Filter();
}

// The row must exist: callers check for an empty list first and keep the number in range.
void AllNotesWindow::Select(size_t row)
{
    const wxDataViewItem item = rowsModel->GetItem(static_cast<unsigned>(row));
    list->Select(item);
    list->EnsureVisible(item);
}

void AllNotesWindow::ToggleSelectedShown()
{
    if (const std::optional<NoteId> id = Selected())
        ToggleShown(*id);
}

// Does nothing among the deleted notes, whose ids are 0, or unless both actions are given: one
// tells the present state, the other sets its opposite.
void AllNotesWindow::ToggleShown(NoteId id)
{
    if (!showingDeleted && actions.showAlone && actions.isShown)
        actions.showAlone(id, !actions.isShown(id));
}

// Brings a deleted note back, or goes to a live one. With a query, the place of the match in the
// note's own text goes along.
void AllNotesWindow::GoToSelected()
{
    if (showingDeleted)
    {
        if (const std::optional<std::size_t> row = SelectedRow(); row && actions.restoreDeleted)
        {
            // A copy: the deleted notes are read again as the note comes back.
            const StoredNote note = deleted[rows[*row].deletedIndex];
            actions.restoreDeleted(note);
            ReadDeleted();
        }
        return;
    }
    const std::optional<NoteId> id = Selected();
    if (!id || !actions.goTo)
        return;
    // Stays empty without a query, so goTo is told of no place in the text.
    std::optional<TextSpan> match;
    if (!query.IsEmpty())
    {
        const auto row =
            std::find_if(rows.begin(), rows.end(), [&](const Row& each) { return each.id == *id; });
        const Entry& entry = EntryOf(*id);
        if (row != rows.end())
            match = entry.folded->Original(model.Text(*id), row->match);
    }
    actions.goTo(*id, match);
}

void AllNotesWindow::OnSearchText(wxCommandEvent&)
{
    query = SearchQuery(searchField->GetValue().utf8_string());
    Filter();
}

// The order of the tests decides who gets a key. A branch that returns without Skip ends the key
// there; Skip passes it on to the focused control.
void AllNotesWindow::OnCharHook(wxKeyEvent& event)
{
    const int key = event.GetKeyCode();
    if (key == WXK_ESCAPE)
    {
        Close();
        return;
    }
    // Taken wherever the focus is, so Enter does the same from the search field as from the list.
    if (key == WXK_RETURN || key == WXK_NUMPAD_ENTER)
    {
        GoToSelected();
        return;
    }
    const auto* from = wxDynamicCast(event.GetEventObject(), wxWindow);
    // The focus may sit in an inner window of a control, so the parent is looked at as well, one
    // level up.
    const auto within = [from](const wxWindow* window)
    { return from != nullptr && (from == window || from->GetParent() == window); };
    if (key == WXK_DELETE && within(list) && showingDeleted)
    {
        if (const std::optional<std::size_t> row = SelectedRow(); row && actions.forgetDeleted)
        {
            const StoredNote note = deleted[rows[*row].deletedIndex];
            actions.forgetDeleted(note);
            ReadDeleted();
        }
        return;
    }
    if (key == WXK_DELETE && within(list))
    {
        if (const std::optional<NoteId> id = Selected(); id && actions.remove)
            actions.remove(*id);
        return;
    }
    // In the search field a space parts the words looked for; in the list it is the eye's key.
    if (key == WXK_SPACE && within(list) && !event.HasAnyModifiers())
    {
        ToggleSelectedShown();
        return;
    }
    // Letters typed in the list go on with the search, rather than into GTK's own search box.
    if (within(list) && !event.HasAnyModifiers() && event.GetUnicodeKey() > WXK_SPACE)
    {
        // GTK selects the whole field as it takes the keyboard.
        searchField->SetFocus();
        // Drops that selection; otherwise the letter would replace the words already typed.
        // WriteText then sends the text event that filters the list.
        searchField->SetInsertionPointEnd();
        searchField->WriteText(wxString(event.GetUnicodeKey()));
        return;
    }
    // The rows are moved through from the search field, which keeps the keyboard.
    if (!within(searchField) || rows.empty())
    {
        event.Skip();
        return;
    }
    const std::optional<NoteId> selected = Selected();
    const auto at = std::find_if(rows.begin(), rows.end(),
                                 [&](const Row& row) { return selected && row.id == *selected; });
    // With no row selected this is -1, so that Down goes to row 0.
    const long current = at == rows.end() ? -1 : static_cast<long>(at - rows.begin());
    const long last = static_cast<long>(rows.size()) - 1;
    // One row less than fits, so a row stays in sight as a landmark: 14 for a page of 15, and at
    // least 1 in a tiny list.
    const long page = std::max(1, list->GetCountPerPage() - 1);
    long next = current;
    switch (key)
    {
    case WXK_DOWN:
        next = current + 1;
        break;
    case WXK_UP:
        next = current - 1;
        break;
    case WXK_PAGEDOWN:
        next = current + page;
        break;
    case WXK_PAGEUP:
        next = current - page;
        break;
    // Home and End go to the first and last row, so the search field's caret does not get them.
    case WXK_HOME:
        next = 0;
        break;
    case WXK_END:
        next = last;
        break;
    default:
        event.Skip();
        return;
    }
    // The clamp stops at both ends: Up from row 0 gives -1 and stays at 0. It needs `last` to be
    // at least 0, which the test for empty rows above ensures.
    Select(static_cast<size_t>(std::clamp(next, 0L, last)));
}

void AllNotesWindow::OnListSize(wxSizeEvent& event)
{
    event.Skip();
    // The text gets what the other columns leave: of 400 pixels, 400 - 24 - 26 - 4 = 346, or 372
    // among the deleted notes, where the eye is hidden. The lower bound keeps the width positive
    // in a very narrow window.
    textColumn->SetWidth(std::max(chipSize, list->GetClientSize().x - chipColumnWidth -
                                                (showingDeleted ? 0 : eyeColumnWidth) - listSlack));
}

void AllNotesWindow::OnActivated(wxDataViewEvent&)
{
    GoToSelected();
}

void AllNotesWindow::OnTypedWait(wxTimerEvent&)
{
    Filter();
}

void AllNotesWindow::NoteAdded(const NoteRecord&, NoteOrigin)
{
    // Perhaps one brought back by a command.
    if (showingDeleted)
        ReadDeleted();
    else
        Filter();
}

void AllNotesWindow::NoteChanged(const NoteRecord& note, unsigned values)
{
    // Only a new text calls for new folding; a colour is read from the note again in each Filter.
    if (values & noteText)
        entries[note.id].stale = true;
    Filter();
}

void AllNotesWindow::NoteRemoved(const NoteRecord& note)
{
    entries.erase(note.id);
    // Told while the note is still in the list: the rows follow once it is gone. It is among
    // the deleted notes already.
    CallAfter(
        [this]
        {
            if (showingDeleted)
                ReadDeleted();
            else
                Filter();
        });
}

// Rows follow the model's order, so a move makes Filter reset the list, and the selection goes
// along with its note.
void AllNotesWindow::NotesReordered()
{
    Filter();
}

void AllNotesWindow::NoteTyped(const NoteRecord& note)
{
    // Marked at once though filtered later, so any Filter that runs before the timer already folds
    // the new text.
    entries[note.id].stale = true;
    // Keys at 0, 100 and 200 ms share one Filter at 300; a key at 350 starts the next wait.
    if (!typedWait.IsRunning())
        typedWait.StartOnce(typedWaitMs);
}
