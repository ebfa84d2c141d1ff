#include "E2eTest.h"

#include <iostream>
#include <stdexcept>
#include <thread>

namespace
{
using namespace std::chrono_literals;

// Copying an empty selection leaves the clipboard alone; this stands in it meanwhile.
const char* const copySentinel = "\x01 nothing was copied \x01";
} // namespace

/// Takes a screenshot at each failure, while the screen still shows what went wrong.
class E2eTest::FailureScreenshots : public ::testing::EmptyTestEventListener
{
public:
    explicit FailureScreenshots(const E2eTest& test) : test(test) {}

    void OnTestPartResult(const ::testing::TestPartResult& result) override
    {
        if (!result.failed())
            return;
        try
        {
            test.Screenshot("failure-" + std::to_string(++count));
        }
        catch (const std::exception& error)
        {
            std::cerr << "No screenshot of the failure: " << error.what() << "\n";
        }
    }

private:
    const E2eTest& test;
    int count = 0;
};

void E2eTest::SetUp()
{
    failureScreenshots = new FailureScreenshots(*this);
    ::testing::UnitTest::GetInstance()->listeners().Append(failureScreenshots);
    session.StartDisplay();
    if (windowManagerAtStart)
        session.StartWindowManager();
    if (trayHostAtStart)
        session.StartTrayHost();
}

void E2eTest::TearDown()
{
    delete ::testing::UnitTest::GetInstance()->listeners().Release(failureScreenshots);
    if (HasFailure())
    {
        session.KeepFiles();
        std::cerr << "The session's files are kept in " << session.Root() << "\n";
    }
    for (auto process = processes.rbegin(); process != processes.rend(); ++process)
        (*process)->Stop();
    processes.clear();
}

NorvaleProcess& E2eTest::StartNorvale(const NorvaleOptions& options)
{
    processes.push_back(std::make_unique<NorvaleProcess>(session, options));
    return *processes.back();
}

NorvaleProcess& E2eTest::StartNorvaleInTray(const NorvaleOptions& options)
{
    NorvaleProcess& norvale = StartNorvale(options);
    // A start that reads a long file on a loaded machine may take long; a passing test waits
    // for the icon alone.
    if (!TrayOf(norvale).WaitForIcon(60s))
        throw std::runtime_error("Norvale showed no tray icon; its errors: " + norvale.Stderr());
    return norvale;
}

WindowInfo E2eTest::NewNoteFromTray(const NorvaleProcess& norvale) const
{
    TrayOf(norvale).DoubleClick();
    const std::vector<WindowInfo> notes = desktop.WaitForNotes(norvale.Pid(), 1);
    if (notes.size() != 1)
        throw std::runtime_error("the double-click made no note");
    return notes[0];
}

void E2eTest::FocusNoteText(const WindowInfo& note, const Desktop& on)
{
    // The text fills the note below its 22-pixel title strip, inside a 5-pixel margin.
    on.Click(note.x + note.width / 2, note.y + 22 + (note.height - 27) / 2);
    if (!WaitUntil([&] { return on.ActiveWindow() == note.id; }, 5s))
        throw std::runtime_error("a click into the note did not activate it");
}

void E2eTest::TypeIntoNote(const WindowInfo& note, const std::string& text) const
{
    FocusNoteText(note);
    desktop.TypeText(text);
}

std::optional<std::string> E2eTest::CopyNoteText(const WindowInfo& note) const
{
    ClipboardOwner sentinel(session, copySentinel, copySentinel);
    FocusNoteText(note);
    desktop.PressKeys({"ctrl+a", "ctrl+c"});
    // The copy takes the clipboard over, which ends the sentinel. A loaded machine may take
    // long to get there; a passing test waits for the copy alone.
    if (!WaitUntil([&] { return !sentinel.IsRunning(); }, 60s))
        return std::string();
    return desktop.ClipboardText();
}

void E2eTest::Settle(pid_t pid) const
{
    Tray(desktop, pid).OpenAndCloseMenu();
    desktop.SyncWithWindowManager();
}

void E2eTest::ChooseFontInDialog(pid_t pid, const std::string& name) const
{
    std::vector<WindowInfo> dialogs;
    if (!WaitUntil([&] { return !(dialogs = desktop.DialogWindows(pid)).empty(); }))
        throw std::runtime_error("no font dialog showed");
    const WindowInfo dialog = dialogs.front();
    if (!desktop.Activate(dialog.id))
        throw std::runtime_error("the font dialog did not become active");
    desktop.TypeText(name);
    // The search field filters the list only a moment after the last key.
    std::this_thread::sleep_for(400ms);
    desktop.GrabSettled(dialog);
    // Down moves from the search field to the first match and selects it; Return takes it.
    desktop.PressKeys({"Down", "Return"});
    if (!WaitUntil([&] { return desktop.IsGone(dialog.id); }))
        throw std::runtime_error("the font dialog stayed open");
}

std::string E2eTest::Screenshot(const std::string& name) const
{
    const std::string path = session.Root() + "/" + name + ".png";
    desktop.Screenshot(path);
    return path;
}
