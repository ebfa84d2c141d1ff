#include "app/MainApp.h"

#include "app/AllNotesWindow.h"
#include "app/AutoSave.h"
#include "app/CommandClient.h"
#include "app/CommandService.h"
#include "app/MainWindow.h"
#include "app/NoteWindows.h"
#include "app/NotesFileWatch.h"
#include "app/Notices.h"
#include "app/StoreWords.h"
#include "app/ToolkitValues.h"
#include "note/FreePlace.h"
#include "note/Note.h"
#include "note/NoteTextCtrl.h"
#include "note/WithinReach.h"
#include "options/NoteMenu.h"
#include "platform/Activation.h"
#include "platform/FileLock.h"
#include "platform/ModalDialogs.h"
#include "platform/Monitors.h"
#include "platform/SessionBus.h"
#include "platform/TerminationSignals.h"
#include "platform/XdgPaths.h"
#include "storage/DataFileStore.h"
#include "storage/ValueCodecs.h"
#include "tray/MainTaskBarIcon.h"

#include <wx/choicdlg.h>
#include <wx/cmndata.h>
#include <wx/datetime.h>
#include <wx/display.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/utils.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <exception>
#include <unistd.h>

namespace
{
/// The command this run was started with, and the status of one another run carried out.
std::optional<CommandRequest> startCommand;
std::optional<int> commandStatus;
// Runs from the event loop, not inside the signal itself. A logout, `kill` or Ctrl+C ends the
// program the way Exit does, so the main window's destruction saves every note.
void OnTerminateSignal(int)
{
    static_cast<MainApp*>(wxApp::GetInstance())->CloseProgram();
}

// A failed check inside the toolkit (Debian's wx keeps them on) would show a modal dialog that
// stops the user's work and holds up the end of the session; it is written where a developer
// looks instead, and the program goes on.
void ReportToolkitCheck(const wxString& file, int line, const wxString& function,
                        const wxString& condition, const wxString& message)
{
    std::fprintf(stderr, "norvale: toolkit check failed at %s:%d in %s(): %s %s\n",
                 file.utf8_str().data(), line, function.utf8_str().data(),
                 condition.utf8_str().data(), message.utf8_str().data());
}

/// Takes the per-user instance lock: in $XDG_RUNTIME_DIR, or when that cannot hold it, in the
/// per-user data folder. `problem` is set when the program must not go on.
std::unique_ptr<FileLock> TakeInstanceLock(const wxString& name, wxString& problem)
{
    std::vector<wxString> dirs;
    wxString runtimeDir;
    if (wxGetEnv("XDG_RUNTIME_DIR", &runtimeDir) && runtimeDir.StartsWith("/"))
        dirs.push_back(runtimeDir);
    dirs.push_back(UserDataDir());
    wxString errors;
    for (const wxString& dir : dirs)
    {
        if (dir == UserDataDir())
            MakeDirs(dir, 0700);
        auto lock = std::make_unique<FileLock>();
        std::string error;
        switch (lock->Take((dir + "/" + name).utf8_string(), error))
        {
        case FileLock::Result::Held:
            return lock;
        case FileLock::Result::HeldElsewhere:
            problem = "Norvale is already running.";
            return nullptr;
        case FileLock::Result::Failed:
            errors << (errors.empty() ? "" : "; ") << wxString::FromUTF8(error);
            break;
        }
    }
    problem = wxString::Format("Norvale cannot make sure that it runs only once (%s).\nNorvale "
                               "ends without opening your notes, so that no two copies of it "
                               "write them at the same time.",
                               errors);
    return nullptr;
}
} // namespace

MainApp::MainApp()
    : noteEvents{[this](Note& note) { OnNoteTyped(note); },
                 [this](Note& note, bool active) { OnNoteActivated(note, active); },
                 [this](Note&) { Changed(Change::NoteLeft); },
                 [this](Note& note) { OnNoteReleased(note); },
                 [this](Note& note) { OnNoteClosed(note); },
                 [this](Note& note, unsigned values) { OnNoteChanged(note, values); },
                 [this](Note& note, const wxPoint& at, bool byKeyboard)
                 { ShowNoteMenu(&note, at, byKeyboard); },
                 [this](Note& note)
                 {
                     ShowAllNotes();
                     // The words selected in the note are what the user looks for.
                     if (const wxString selected = note.textCtrl->GetStringSelection();
                         !selected.empty())
                         allNotes->Search(selected);
                 },
                 [this](Note&) { NewNote(); }},
      store(std::make_unique<DataFileStore>(DefaultFaceName)),
      noteWindows(std::make_unique<NoteWindows>(model, notes, noteEvents, hideAll)),
      notesFile(std::make_unique<NotesFile>(
          model, *store,
          NotesFile::Host{[this] { return Options(); },
                          [this](const StoredOptions& options) { TakeOptions(options); },
                          [this] { return NoteInUse(); }, [this] { return closing; },
                          [this](const wxString& message) { Warn(message); },
                          [this] { CancelAutoSave(); },
                          [this] { return fileWatch && fileWatch->IsBeingWritten(); },
                          [this]
                          {
                              if (fileWatch)
                                  fileWatch->SaveOnceWritten();
                          }}))
{
    // Notes can be placed where they were and the tray icon works only on X11; on a Wayland
    // session that means running through XWayland. This must happen before GTK starts.
    if (!wxGetEnv("GDK_BACKEND", nullptr))
        wxSetEnv("GDK_BACKEND", "x11");
    // No window of Norvale's updates itself from update-UI events (the tray menu asks for its
    // own), and wx would send them to every window of every note at each idle time: with many
    // notes, that is most of what each key costs.
    wxUpdateUIEvent::SetMode(wxUPDATE_UI_PROCESS_SPECIFIED);
}

MainApp::~MainApp() = default;

void MainApp::SetDefaultOptions()
{
    hideAll = false;
    // The swiss family's face, named: left to wx, the family is matched against every installed
    // font family, which at this point of the start means waiting for fontconfig to load.
    defaultFont =
        wxFont(10, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL, false, "Sans");
    defaultTextColour = wxColour(0, 0, 0);
}

bool MainApp::OnInit()
{
    wxSetAssertHandler(&ReportToolkitCheck);
    closing = false;
    Bind(wxEVT_END_SESSION, &MainApp::OnEndSession, this);
    wxHandleFatalExceptions(true);
    SetDefaultOptions();
    SetAppName("BrightfoldNorvale");
    SetAppDisplayName("Norvale");
    // A save past a file-size limit must fail with an error the user is told about, not end
    // the program with everything typed since the last save.
    std::signal(SIGXFSZ, SIG_IGN);

    const wxString name = wxString::Format("%s-%s", GetAppName(), wxGetUserId());
    wxString problem;
    instanceLock = TakeInstanceLock(name, problem);
    StoreNotice claimProblem{};
    if (instanceLock && !store->Claim(ChooseDataFile(ExecutablePath()), claimProblem))
        problem = Worded(claimProblem);
    if (!instanceLock && startCommand && SessionBusKnown())
    {
        // Another Norvale started at the same moment, with a command of its own: this one goes
        // to it once it takes calls.
        const wxLongLong giveUp = wxGetLocalTimeMillis() + 10000;
        std::optional<int> status;
        while (!(status = SendToRunningNorvale(*startCommand)) && wxGetLocalTimeMillis() < giveUp)
            wxMilliSleep(50);
        if (status)
        {
            commandStatus = status;
            return false;
        }
    }
    if (!problem.empty())
    {
        // Also for a start from a terminal or a session log, where no one sees the box.
        std::fprintf(stderr, "norvale: %s\n", problem.utf8_str().data());
        wxMessageBox(problem);
        return false;
    }

    // Loading a big file takes a while; a logout or kill meanwhile must end the start at once.
    CatchTerminationSignals();
    mainWindow = new MainWindow("Norvale", ActionsOfTheTray(),
                                MainWindow::Events{[this]
                                                   {
                                                       Changed(Change::Exit);
                                                       DestroyAllNotes();
                                                       MainWindowDestroyed();
                                                   },
                                                   [this]
                                                   {
                                                       if (hideAll)
                                                           ToggleHideAll();
                                                       ShowListWhenNoNoteShows();
                                                   },
                                                   [this] { BringNotesWithinReach(); },
                                                   [this]
                                                   {
                                                       for (Note* note : notes)
                                                           if (note->IsActive())
                                                               return wxRect(note->GetPlace(),
                                                                             note->GetSize());
                                                       return wxRect();
                                                   }},
                                delays.trayWaitMs);
    mainWindow->SetExtraStyle(wxWS_EX_TRANSIENT);
    SetTopWindow(mainWindow);
    notesFile->LoadNotes();
    if (store->SavesIntoDataFile())
        fileWatch = std::make_unique<NotesFileWatch>(*notesFile, *store, delays);
    StartCommandService();
    RunStartCommand();

    modalDialogs = std::make_unique<ModalDialogs>();
    modalDialogs->Register();
    closeWait.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { CloseProgram(); });
    SetSignalHandler(SIGTERM, OnTerminateSignal);
    SetSignalHandler(SIGHUP, OnTerminateSignal);
    SetSignalHandler(SIGINT, OnTerminateSignal);
    // A signal of the start, before the handlers above: the user has changed nothing yet, so
    // the program ends without rewriting the file.
    if (TerminationRequested())
    {
        store->Abandon();
        mainWindow->Close(true);
        wxWakeUpIdle();
    }
    return true;
}

int MainApp::OnExit()
{
    commands.reset();
    instanceLock.reset();
    return 0;
}

void MainApp::OnFatalException()
{
    // This runs inside the handler of the fatal signal, where GTK may hold locks that a
    // message box would wait for forever; only async-signal-safe output is sound here.
    static const char text[] = "The program encountered a fatal error\nand will terminate.\n";
    const ssize_t written = write(STDERR_FILENO, text, sizeof text - 1);
    (void)written;
}

bool MainApp::OnExceptionInMainLoop()
{
    try
    {
        throw;
    }
    catch (int value)
    {
        wxLogWarning("Caught an int %d in App.", value);
        return true;
    }
}

void MainApp::OnUnhandledException()
{
    wxString message = "Unhandled exception caught, program will terminate.";
    try
    {
        throw;
    }
    catch (const std::exception& exception)
    {
        const wxString what = wxString::FromUTF8(exception.what());
        if (!what.empty())
            message << "\n\n" << what;
    }
    catch (...)
    {
    }
    // The program ends after this box, whatever the user answers: the notes go to the file
    // first, so that nothing typed since the last save is lost with it.
    if (notesFile)
        notesFile->SaveNotesAtEnd();
    wxMessageBox(message, "Norvale", wxOK | wxICON_ERROR);
}

wxLayoutDirection MainApp::GetLayoutDirection() const
{
    if (layoutDirection == wxLayout_Default)
        layoutDirection = wxApp::GetLayoutDirection();
    return layoutDirection;
}

void MainApp::OnEndSession(wxCloseEvent&)
{
    if (!closing)
        DestroyAllNotes();
}

void MainApp::SetStartCommand(const CommandRequest& command)
{
    startCommand = command;
}

std::optional<int> MainApp::CommandStatus()
{
    return commandStatus;
}

void MainApp::RunStartCommand()
{
    if (!startCommand)
        return;
    using Kind = CommandRequest::Kind;
    const CommandService::Actions& actions = commands->Do();
    const CommandRequest command = *startCommand;
    startCommand.reset();
    switch (command.kind)
    {
    case Kind::NewNote:
        actions.newNote(command.text);
        break;
    case Kind::Paste:
        actions.paste();
        break;
    case Kind::ShowAll:
    case Kind::HideAll:
        actions.setHideAll(command.kind == Kind::HideAll);
        break;
    case Kind::ToggleAll:
        actions.toggleHideAll();
        break;
    case Kind::Find:
        actions.find(command.text);
        break;
    case Kind::Show:
    case Kind::Hide:
    {
        std::string why;
        if (const std::optional<NoteId> id = commands->NoteNumbered(command.number, why))
            actions.showNote(*id, command.kind == Kind::Show);
        else
            std::fprintf(stderr, "norvale: %s\n", why.c_str());
        break;
    }
    case Kind::Restore:
    {
        std::string why;
        if (const std::optional<StoredNote> note = commands->DeletedNumbered(command.number, why))
            actions.restoreDeleted(*note);
        else
            std::fprintf(stderr, "norvale: %s\n", why.c_str());
        break;
    }
    case Kind::RestoreSnapshot:
    {
        std::string why;
        if (const std::optional<std::size_t> count = actions.restoreSnapshot(command.text, why))
            std::printf("%s\n", RestoredText(*count, command.text).c_str());
        else
            std::fprintf(stderr, "norvale: %s\n", why.c_str());
        break;
    }
    case Kind::Start:
    case Kind::Help:
    case Kind::Version:
    case Kind::List:
    case Kind::ListDeleted:
    case Kind::ListSnapshots:
    case Kind::Quit:
        break;
    }
}

void MainApp::RestoreDeleted(StoredNote kept)
{
    StoredNote note = kept;
    note.deletedAt = 0;
    // It comes back to be seen, even where it had been put away by itself.
    note.hiddenAlone = false;
    // Where another note stands exactly, it steps aside as a new note does; a place off the
    // screens is brought within reach as the window is built.
    std::vector<wxPoint> taken;
    for (const Note* other : notes)
        taken.push_back(other->GetPlace());
    const wxPoint place(note.rect.x, note.rect.y);
    if (std::find(taken.begin(), taken.end(), place) != taken.end())
    {
        const int display = wxDisplay::GetFromPoint(place);
        const wxRect workArea =
            wxDisplay(display == wxNOT_FOUND ? 0u : unsigned(display)).GetClientArea();
        const wxPoint free =
            FreePlace(place, wxSize(note.rect.width, note.rect.height), taken, workArea);
        note.rect.x = free.x;
        note.rect.y = free.y;
    }
    const NoteId id = model.Add(note, NoteOrigin::Read);
    Changed(Change::NoteRestored);
    GoToNote(id, std::nullopt);
    std::string error;
    if (!notesFile->Deleted().Remove(kept, error))
        Warn(wxString::Format("The note is back, but Norvale could not take it out of its "
                              "deleted notes (%s), where it is still listed.",
                              wxString::FromUTF8(error)));
}

void MainApp::StartCommandService()
{
    CommandService::Actions actions;
    actions.newNote = [this](const std::string& text)
    {
        NewNote();
        if (!text.empty())
            notes.back()->textCtrl->InsertPastedText(wxString::FromUTF8(text));
    };
    actions.paste = [this]
    {
        NewNote();
        notes.back()->textCtrl->PastePlainText();
    };
    actions.setHideAll = [this](bool hide)
    {
        if (hide != hideAll)
            ToggleHideAll();
    };
    actions.toggleHideAll = [this] { ToggleHideAll(); };
    actions.find = [this](const std::string& words)
    {
        ShowAllNotes();
        allNotes->Search(wxString::FromUTF8(words));
    };
    actions.list = [this] { return ListNotes(); };
    actions.showNote = [this](NoteId id, bool show)
    {
        if (noteWindows->WindowOf(id) == nullptr)
            return;
        if (show)
            GoToNote(id, std::nullopt);
        else
            ShowNoteAlone(id, false);
    };
    actions.listDeleted = [this](std::string& why) { return notesFile->Deleted().List(why); };
    actions.restoreDeleted = [this](const StoredNote& note) { RestoreDeleted(note); };
    actions.listSnapshots = [this](std::string& why) -> std::optional<std::vector<ListedSnapshot>>
    {
        const std::optional<std::vector<Snapshots::Copy>> copies = notesFile->ListSnapshots(why);
        if (!copies)
            return std::nullopt;
        std::vector<ListedSnapshot> listed;
        for (const Snapshots::Copy& copy : *copies)
            listed.push_back(CommandService::Listed(copy));
        return listed;
    };
    actions.restoreSnapshot = [this](const std::string& date, std::string& why)
    { return RestoreSnapshot(date, why); };
    actions.quit = [this] { CloseProgram(); };
    commands = std::make_unique<CommandService>(model, std::move(actions));
}

std::vector<ListedNote> MainApp::ListNotes()
{
    std::vector<ListedNote> listed;
    for (const NoteRecord& record : model.Notes())
    {
        const Note* note = noteWindows->WindowOf(record.id);
        const Rgb colour = record.values.noteColour;
        listed.push_back({record.id, note != nullptr && note->IsShown(),
                          HexColour(colour.red, colour.green, colour.blue),
                          NoteTitle(model.Text(record.id)).value_or(std::string())});
    }
    return listed;
}

void MainApp::NewNote()
{
    if (hideAll)
        ToggleHideAll();
    Note* note = new Note();
    std::vector<wxPoint> taken;
    for (const Note* other : notes)
        taken.push_back(other->GetPlace());
    const wxRect workArea = wxDisplay(note).GetClientArea();
    note->Move(FreePlace(note->GetPosition(), note->GetSize(), taken, workArea));
    wxFontData data;
    data.SetChosenFont(defaultFont);
    data.SetColour(defaultTextColour);
    note->SetFontData(data);
    AddNote(note);
    ActivateWhenMapped(*note);
    note->Show(true);
    note->Raise();
}

void MainApp::ForgetDeleted(const StoredNote& note)
{
    wxMessageDialog dialog(allNotes, "Delete this note for good?\r\nIt cannot be brought back.",
                           "Delete for Good?", wxOK | wxCANCEL | wxICON_QUESTION);
    if (dialog.ShowModal() != wxID_OK)
        return;
    std::string error;
    if (!notesFile->Deleted().Remove(note, error))
        Warn(wxString::Format("The deleted note could not be taken out (%s).",
                              wxString::FromUTF8(error)));
}

std::optional<std::size_t> MainApp::RestoreSnapshot(const std::string& date, std::string& why)
{
    const std::optional<std::size_t> count = notesFile->RestoreSnapshot(date, why);
    // What came back is to be seen; a snapshot that brought nothing leaves Hide All as it was.
    if (count && *count > 0 && hideAll)
    {
        ToggleHideAll();
        Changed(Change::HideAll);
    }
    return count;
}

void MainApp::ChooseSnapshot(wxWindow* parent)
{
    std::string why;
    const std::optional<std::vector<Snapshots::Copy>> copies = notesFile->ListSnapshots(why);
    if (!copies)
    {
        Warn(wxString::Format("The snapshots cannot be read (%s).", wxString::FromUTF8(why)));
        return;
    }
    if (copies->empty())
    {
        wxMessageBox("There are no snapshots yet. Each day the notes change, Norvale keeps a "
                     "snapshot of them, taken at the first save of the day.",
                     "Restore from a Snapshot", wxOK | wxICON_INFORMATION, parent);
        return;
    }
    wxArrayString choices;
    for (const Snapshots::Copy& copy : *copies)
    {
        wxDateTime day;
        day.ParseISODate(copy.date);
        choices.Add(wxString::Format(
            copy.notes.size() == 1 ? "%s: %zu note" : "%s: %zu notes",
            day.IsValid() ? day.Format("%Y-%m-%d (%A)") : wxString(copy.date), copy.notes.size()));
    }
    wxSingleChoiceDialog dialog(parent,
                                "The notes of the day you choose that are not among your "
                                "notes now come back beside them. No note is removed.",
                                "Restore from a Snapshot", choices);
    // The toolkit sizes the list a row short of its choices.
    dialog.SetSize(dialog.GetSize() + wxSize(0, dialog.GetCharHeight() + dialog.FromDIP(8)));
    dialog.CentreOnParent();
    if (dialog.ShowModal() != wxID_OK)
        return;
    const std::string date = (*copies)[static_cast<std::size_t>(dialog.GetSelection())].date;
    const std::optional<std::size_t> count = RestoreSnapshot(date, why);
    if (!count)
        Warn(
            wxString::Format("The notes could not be brought back (%s).", wxString::FromUTF8(why)));
    else
        wxMessageBox(wxString::FromUTF8(RestoredText(*count, date)), "Restore from a Snapshot",
                     wxOK | wxICON_INFORMATION, parent);
}

void MainApp::ShowAllNotes()
{
    // One closed a moment ago is still there until the next idle time.
    if (!allNotes || allNotes->IsBeingDeleted())
    {
        AllNotesWindow::Actions actions{
            [this](NoteId id, std::optional<TextSpan> match) { GoToNote(id, match); },
            [this](NoteId id)
            {
                if (Note* note = noteWindows->WindowOf(id))
                    note->Close();
            },
            [this](NoteId id)
            {
                const Note* note = noteWindows->WindowOf(id);
                return note != nullptr && note->IsShown();
            },
            [this](NoteId id, bool show) { ShowNoteAlone(id, show); },
            [this](std::string& why) { return notesFile->Deleted().List(why); },
            [this](const StoredNote& note) { RestoreDeleted(note); },
            [this](const StoredNote& note) { ForgetDeleted(note); },
            [this] { ChooseSnapshot(allNotes); }};
        allNotes = new AllNotesWindow(model, std::move(actions), allNotesPlace);
        allNotes->Bind(wxEVT_CLOSE_WINDOW,
                       [this](wxCloseEvent& event)
                       {
                           // Its size and place for the next time in this run.
                           allNotesPlace = allNotes->GetRect();
                           event.Skip();
                       });
    }
    allNotes->Show();
    allNotes->Raise();
}

void MainApp::ShowListWhenNoNoteShows()
{
    // Notes hidden by themselves come back only from All Notes, which Ctrl+F in a shown note
    // opens too.
    if (!notes.empty() &&
        std::none_of(notes.begin(), notes.end(), [](const Note* note) { return note->IsShown(); }))
        ShowAllNotes();
}

void MainApp::GoToNote(NoteId id, std::optional<TextSpan> match)
{
    Note* note = noteWindows->WindowOf(id);
    if (note == nullptr)
        return;
    const bool hiddenAlone = noteWindows->IsHiddenAlone(*note);
    // Hide All stays on for the other notes.
    ActivateWhenMapped(*note);
    note->Show(true);
    note->Raise();
    // Shown already, with the keyboard on its way: only the note's own hiding goes, for good.
    if (hiddenAlone)
        ShowNoteAlone(id, true);
    else if (allNotes)
        allNotes->NotesShownChanged();
    NoteTextCtrl* text = note->textCtrl;
    text->SetFocus();
    if (!match)
        return;
    // The control counts characters, the search bytes of the text as it is stored.
    const std::string& stored = model.Text(id);
    const auto characters = [&](size_t bytes)
    {
        const auto end = stored.begin() + static_cast<long>(std::min(bytes, stored.size()));
        return static_cast<long>(
            std::count_if(stored.begin(), end, [](char c) { return (c & 0xC0) != 0x80; }));
    };
    text->SetSelection(characters(match->from), characters(match->to));
    text->ShowPosition(characters(match->from));
}

void MainApp::ShowNoteAlone(NoteId id, bool show)
{
    Note* note = noteWindows->WindowOf(id);
    if (note == nullptr)
        return;
    StoredNote values;
    values.hiddenAlone = !show;
    // The windows hide the note, and show it again where Hide All is off.
    model.Change(id, values, noteHidden);
    if (show && !note->IsShown())
        note->ShowWithoutActivating();
    if (allNotes)
        allNotes->NotesShownChanged();
    Changed(Change::NoteHidden);
}

void MainApp::AddNote(Note* note)
{
    noteWindows->Adopt(note);
}

void MainApp::RemoveNote(Note* note)
{
    if (const std::optional<NoteId> id = noteWindows->IdOf(note))
        model.Remove(*id);
}

void MainApp::ToggleHideAll()
{
    hideAll = !hideAll;
    Note* last = nullptr;
    for (Note* note : notes)
    {
        const bool show = !hideAll && !noteWindows->IsHiddenAlone(*note);
        note->Show(show);
        if (show)
            last = note;
    }
    if (allNotes)
        allNotes->NotesShownChanged();
    // Showing a window does not activate it here: the last note shown asks for it, with the
    // keyboard in its text (wx forgets the focus of a hidden window), so that typing goes on.
    if (last != nullptr)
    {
        ActivateWhenMapped(*last);
        last->textCtrl->SetFocus();
    }
}

void MainApp::RaiseAllNotes()
{
    // Raise() of a hidden frame shows it on GTK: Hide All must stay in force.
    std::vector<Note*> shown;
    for (Note* note : notes)
        if (note->IsShown())
            shown.push_back(note);
    if (shown.empty())
        return;
    // The note in front gets the keyboard, as if clicked, and the program the activation, with
    // which the window manager lets it restack its windows. The others are only restacked in
    // order: activating each in turn would have every note draw itself twice over.
    shown.back()->Raise();
    for (Note* note : shown)
        RaiseWithoutActivating(*note);
}

void MainApp::UpdateOnTop()
{
    for (Note* note : notes)
        note->SetWindowStyleFlag(wxNO_BORDER | wxFRAME_NO_TASKBAR);
    for (Note* note : notes)
        if (note->GetOnTop())
            note->SetWindowStyleFlag(wxNO_BORDER | wxSTAY_ON_TOP | wxFRAME_NO_TASKBAR);
}

void MainApp::CloseProgram()
{
    // Closing now would delete a note or the main window under the feet of an open dialog or
    // menu, whose own loop runs further down the stack. They are answered, and the close waits
    // until their loops have returned. It waits on a timer, not on CallAfter: a call posted
    // from a posted call runs before the toolkit's loop ever looks at its exit again.
    bool waiting = modalDialogs && modalDialogs->CancelAll();
    if (mainWindow && mainWindow->taskBarIcon && mainWindow->taskBarIcon->CloseMenu())
        waiting = true;
    if (waiting)
    {
        if (!closeWait.IsRunning())
            closeWait.StartOnce(closeWaitMs);
        return;
    }
    // A note's options popup is a window of its own, which would keep the program alive.
    CloseNoteMenus();
    if (wxWindow* top = GetTopWindow())
        top->Close(true);
    // The window is deleted when the program is next idle; nothing else may wake it.
    wxWakeUpIdle();
}

bool MainApp::IsModalDialogOpen() const
{
    return modalDialogs && modalDialogs->AnyOpen();
}

void MainApp::DestroyAllNotes()
{
    closing = true;
    CloseNoteMenus();
    // A window of its own, which would keep the program alive.
    if (allNotes)
        allNotes->Destroy();
    for (Note* note : notes)
        note->Destroy();
}

void MainApp::CloseNoteMenus()
{
    for (wxWindow* window : wxTopLevelWindows)
        if (dynamic_cast<NoteMenu*>(window) != nullptr)
            window->Destroy();
}

void MainApp::Warn(const wxString& message)
{
    std::fprintf(stderr, "norvale: %s\n", message.utf8_str().data());
    if (!closing && mainWindow && mainWindow->notices)
        mainWindow->notices->Tell(message);
}

NotesFileWatch* MainApp::FileWatch() const
{
    return fileWatch.get();
}

void MainApp::Changed(Change change)
{
    if (change == Change::Exit)
    {
        notesFile->SaveNotesAtEnd();
        return;
    }
    if (change != Change::Typing)
    {
        notesFile->SaveNotes();
        if (commands)
            commands->NotesChanged();
        return;
    }
    // Made on first use: its timers need the toolkit, which is not up when the app is built.
    if (!autoSave)
        autoSave = std::make_unique<AutoSave>(
            [this]
            {
                // The notes are being destroyed; the exit has saved them already.
                if (closing)
                    return;
                notesFile->SaveNotes();
                if (commands)
                    commands->NotesChanged();
            },
            delays.autoSaveQuietMs, delays.autoSaveLongestMs);
    autoSave->Changed();
}

bool MainApp::IsAutoSavePending() const
{
    return autoSave && autoSave->IsPending();
}

void MainApp::CancelAutoSave()
{
    if (autoSave)
        autoSave->Cancel();
}

void MainApp::MainWindowDestroyed()
{
    fileWatch.reset();
    mainWindow = nullptr;
}

void MainApp::ShowNoteMenu(Note* note, const wxPoint& at, bool byKeyboard)
{
    NoteMenu* menu = new NoteMenu(note, at);
    if (byKeyboard)
        menu->FocusCurrentColour();
    menu->SetBackgroundColour(note->GetTitleColour());
    // Added to the popup's style rather than replacing it: GTK applies the taskbar flag at
    // run time, and without it the popup would get a taskbar entry.
    menu->SetWindowStyleFlag(menu->GetWindowStyleFlag() | wxSTAY_ON_TOP);
    menu->Show(true);
}

void MainApp::BringNotesWithinReach()
{
    if (closing)
        return;
    noteWindows->MonitorsChanged();
    const std::vector<MonitorArea> monitors = ConnectedMonitors();
    for (Note* note : notes)
    {
        const wxRect now(note->GetPlace(), note->GetSize());
        const wxRect place = WithinReach(now, monitors);
        if (place != now)
            note->SetSize(place);
    }
}

void MainApp::OnNoteTyped(Note& note)
{
    if (const std::optional<NoteId> id = noteWindows->IdOf(&note))
        model.Typed(*id);
    Changed(Change::Typing);
}

void MainApp::OnNoteActivated(Note& note, bool active)
{
    const std::optional<NoteId> id = noteWindows->IdOf(&note);
    if (active)
        model.SetTyping(id);
    else if (model.Typing() == id)
        model.SetTyping(std::nullopt);
}

void MainApp::OnNoteReleased(Note& note)
{
    noteWindows->TakeValues(note, notePlace);
    Changed(Change::NoteReleased);
}

void MainApp::OnNoteClosed(Note& note)
{
    // Deleted for good only once it can be brought back.
    std::string error;
    const std::optional<NoteId> id = noteWindows->IdOf(&note);
    if (id && !notesFile->KeepDeleted(*id, error))
    {
        Warn(wxString::Format("The note was not deleted: Norvale keeps each deleted note so that "
                              "it can be brought back, and could not keep this one (%s).",
                              wxString::FromUTF8(error)));
        return;
    }
    RemoveNote(&note);
    Changed(Change::NoteDeleted);
}

void MainApp::OnNoteChanged(Note& note, unsigned values)
{
    noteWindows->TakeValues(note, values);
    if (values & noteOnTop)
        UpdateOnTop();
}

TrayActions MainApp::ActionsOfTheTray()
{
    return TrayActions{[this] { NewNote(); },
                       [this] { ShowAllNotes(); },
                       [this] { RaiseAllNotes(); },
                       [this]
                       {
                           ToggleHideAll();
                           Changed(Change::HideAll);
                       },
                       [this] { return hideAll; },
                       [this] { return DefaultFontData(); },
                       [this](const wxFontData& data) { OnDefaultFontChosen(data); },
                       [this] { return IsModalDialogOpen(); },
                       [this] { return GetTopWindow(); },
                       [this] { CloseProgram(); }};
}

wxFontData MainApp::DefaultFontData() const
{
    wxFontData data;
    data.SetInitialFont(defaultFont);
    data.SetColour(defaultTextColour);
    return data;
}

void MainApp::OnDefaultFontChosen(const wxFontData& data)
{
    defaultFont = data.GetChosenFont();
    defaultTextColour = data.GetColour();
    Changed(Change::DefaultFont);
}

StoredOptions MainApp::Options() const
{
    StoredOptions options;
    options.hideAll = hideAll;
    options.defaultFont = DescribeFont(defaultFont);
    options.defaultTextColour = StoredColour(defaultTextColour);
    return options;
}

void MainApp::TakeOptions(const StoredOptions& options)
{
    if (options.hideAll != hideAll)
        ToggleHideAll();
    defaultFont = FontFromDescription(options.defaultFont);
    defaultTextColour = ToolkitColour(options.defaultTextColour);
}

bool MainApp::NoteInUse() const
{
    if (IsModalDialogOpen() || wxWindow::GetCapture() != nullptr)
        return true;
    return std::any_of(wxTopLevelWindows.begin(), wxTopLevelWindows.end(),
                       [](const wxWindow* window)
                       { return dynamic_cast<const NoteMenu*>(window) != nullptr; });
}
