#pragma once

#include "app/CommandLine.h"
#include "app/Delays.h"
#include "app/NoteModel.h"
#include "app/NotesFile.h"
#include "find/NoteSearch.h"
#include "note/NoteEvents.h"
#include "tray/TrayActions.h"

#include <wx/app.h>
#include <wx/colour.h>
#include <wx/font.h>
#include <wx/timer.h>
#include <wx/weakref.h>

#include <cstdlib>
#include <memory>
#include <vector>

class AllNotesWindow;
class AutoSave;
class CommandService;
struct ListedNote;
class DataFileStore;
class NoteWindows;
class NotesFileWatch;

/// What happened that the data file must learn: MainApp::Changed decides when it is saved.
enum class Change
{
    HideAll,      ///< the Hide All command
    DefaultFont,  ///< the Default Font command after OK
    Exit,         ///< the end of the program, before the notes go
    NoteDeleted,  ///< a note was closed
    NoteHidden,   ///< a note was hidden or shown by itself
    NoteLeft,     ///< a note with changes lost the activation
    NoteReleased, ///< the left button came up after a press on a note's title strip
    NoteRestored, ///< a deleted note came back
    Typing,       ///< the user typed into a note
};
class FileLock;
class MainWindow;
class ModalDialogs;
class Note;

/// The application object: the list of notes, the global options and the program's lifetime.
/// It hears what the notes and the tray icon tell and decides what each means.
class MainApp : public wxApp
{
public:
    MainApp();
    ~MainApp() override;

    bool OnInit() override;
    int OnExit() override;
    void OnFatalException() override;
    bool OnExceptionInMainLoop() override;
    void OnUnhandledException() override;
    /// The locale's writing direction, looked up once: wx asks for it at the making of every
    /// window, and the locale's answer costs a lookup each time.
    wxLayoutDirection GetLayoutDirection() const override;

    void OnEndSession(wxCloseEvent& event);
    /// A command of the command line for this run to carry out once its notes are loaded: no
    /// Norvale ran when it was given. Set before the toolkit starts.
    static void SetStartCommand(const CommandRequest& command);
    /// The exit status of a command that another Norvale, starting at the same moment, carried
    /// out instead; nothing when this run carried it out or had none.
    static std::optional<int> CommandStatus();
    /// Takes what the norvale commands ask, over the session bus.
    void StartCommandService();
    /// Carries out the command this run was started with.
    void RunStartCommand();
    /// Every note as the commands list it, in the notes list's order.
    std::vector<ListedNote> ListNotes();

    /// Shows a new empty note in front, with the default font and text colour.
    void NewNote();
    /// Brings a deleted note back as the store of deleted notes kept it, in front with the
    /// keyboard, saves, and takes it out of the store. A copy: where the caller keeps the note
    /// may follow the notes as it comes back.
    void RestoreDeleted(StoredNote kept);
    /// Asks whether a deleted note is to go for good, and takes it out of the store on OK.
    void ForgetDeleted(const StoredNote& note);
    /// Brings back the notes of the daily snapshot of `date` that are not among the notes
    /// (turning Hide All off, so that they are seen), and saves; how many came back, or
    /// nothing, with `why` set, when there is no such snapshot.
    std::optional<std::size_t> RestoreSnapshot(const std::string& date, std::string& why);
    /// Lets the user choose a daily snapshot to bring notes back from, in front of `parent`,
    /// and says how many came back.
    void ChooseSnapshot(wxWindow* parent);
    /// Opens the All Notes window, or brings the open one to the front.
    void ShowAllNotes();
    /// Without a tray: opens All Notes when every note is hidden by itself, so that the notes
    /// can still be reached.
    void ShowListWhenNoNoteShows();
    /// Shows note `id` in front with the keyboard in it and `match` (bytes of its text)
    /// selected; Hide All stays on for the other notes.
    void GoToNote(NoteId id, std::optional<TextSpan> match);
    /// Hides note `id` by itself, to stay hidden until it is shown again this way, or shows it
    /// (also while Hide All is on) without taking the keyboard.
    void ShowNoteAlone(NoteId id, bool show);
    void AddNote(Note* note);
    /// Destroys the note and drops it from `notes`; saves nothing.
    void RemoveNote(Note* note);
    void ToggleHideAll();
    /// Raises every shown note in list order; hidden notes stay hidden.
    void RaiseAllNotes();
    /// Re-applies the stay-on-top style of every note from its own option.
    void UpdateOnTop();
    /// Opens the options popup of `note`, its top-left corner at `at` (screen coordinates): the
    /// title strip's menu button asks for it, or a key, for a popup that takes the keyboard at
    /// the note's colour.
    void ShowNoteMenu(Note* note, const wxPoint& at, bool byKeyboard);
    void DestroyAllNotes();
    /// Ends the program as Exit does: answers open dialogs with Cancel and closes the tray
    /// icon's menu first, then closes the main window, whose end saves every note.
    void CloseProgram();
    /// Whether a modal dialog (the Delete? question, a font dialog) is open.
    bool IsModalDialogOpen() const;
    /// Saves the notes for `change`: typing once the user pauses and at least every half
    /// minute, every other change at once.
    void Changed(Change change);
    /// Moves every note whose title strip is on no monitor to the nearest monitor.
    void BringNotesWithinReach();
    /// Whether the program is ending: its notes are being destroyed.
    bool IsClosing() const { return closing; }
    /// Whether typing waits to be saved.
    bool IsAutoSavePending() const;
    /// Drops the save that typing waits for: a save of everything is under way.
    void CancelAutoSave();
    /// The main window is being destroyed: the end no longer reaches it.
    void MainWindowDestroyed();
    /// Tells the user `message` about their notes file: on standard error, and while the
    /// program is not ending, on the screen without taking the keyboard.
    virtual void Warn(const wxString& message);
    /// The watch on the data file's folder, while there is one.
    NotesFileWatch* FileWatch() const;
    /// The notes' side of the data file.
    NotesFile& File() { return *notesFile; }
    /// The note windows that show the model's notes.
    NoteWindows& Windows() { return *noteWindows; }

    /// The global options as the data file holds them.
    StoredOptions Options() const;
    /// Takes global options read from the data file or merged with a change made elsewhere.
    void TakeOptions(const StoredOptions& options);
    /// Whether a dialog, a note's options popup or a drag holds on to a note.
    bool NoteInUse() const;

    /// What the tray icon asks of the application.
    TrayActions ActionsOfTheTray();

    /// The note windows, in the order of the notes.
    std::vector<Note*> notes;
    /// What each note tells the application.
    const NoteEvents noteEvents;
    /// The notes themselves.
    NoteModel model;
    /// This run's data file.
    std::unique_ptr<DataFileStore> store;
    /// How long the program waits for saves, the tray and other programs.
    Delays delays = ScaledDelays(std::getenv("NORVALE_DELAY_SCALE"));
    bool hideAll = false;
    wxFont defaultFont;
    wxColour defaultTextColour;

protected:
    /// Destroys every note's options popup.
    void CloseNoteMenus();
    /// The start-up values of the global options.
    void SetDefaultOptions();

    bool closing = false;

private:
    // What a note tells.
    void OnNoteTyped(Note& note);
    void OnNoteActivated(Note& note, bool active);
    void OnNoteReleased(Note& note);
    void OnNoteClosed(Note& note);
    void OnNoteChanged(Note& note, unsigned values);
    wxFontData DefaultFontData() const;
    void OnDefaultFontChosen(const wxFontData& data);

    /// The per-user single-instance lock, held for the whole run.
    std::unique_ptr<FileLock> instanceLock;
    MainWindow* mainWindow = nullptr;
    std::unique_ptr<ModalDialogs> modalDialogs;
    std::unique_ptr<AutoSave> autoSave;
    std::unique_ptr<NoteWindows> noteWindows;
    std::unique_ptr<NotesFile> notesFile;
    /// The watch on the data file's folder, from the start's end to the program's.
    std::unique_ptr<NotesFileWatch> fileWatch;
    /// What the norvale commands, desktop shortcuts and scripts ask of this run.
    std::unique_ptr<CommandService> commands;
    /// The All Notes window while it is open, and where it stood when it was last closed.
    wxWeakRef<AllNotesWindow> allNotes;
    wxRect allNotesPlace;
    /// How soon the end looks again; short, since a dialog's loop returns at its next turn.
    static constexpr int closeWaitMs = 10;
    mutable wxLayoutDirection layoutDirection = wxLayout_Default;
    /// Looks again, while the program ends, whether the dialogs and menus it answered are gone.
    wxTimer closeWait;
};

wxDECLARE_APP(MainApp);
