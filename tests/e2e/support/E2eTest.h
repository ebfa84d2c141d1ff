#pragma once

#include "ClipboardOwner.h"
#include "DataFile.h"
#include "Desktop.h"
#include "NorvaleProcess.h"
#include "Process.h"
#include "Tray.h"
#include "Wait.h"
#include "XSession.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

/// A test of the real norvale binary in a private X session with openbox and trayer (unless a
/// derived fixture sets `windowManagerAtStart` or `trayHostAtStart` to false in its constructor).
/// The programs started through it end with the test. Each failure takes a screenshot of that
/// moment (failure-1.png, ...); the session's files (logs, data file, screenshots) are then kept
/// and their folder is printed.
class E2eTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    /// Starts Norvale; it is ended with the test if it still runs then.
    NorvaleProcess& StartNorvale(const NorvaleOptions& options = {});
    /// Starts Norvale and waits for its tray icon; fails the test when none shows.
    NorvaleProcess& StartNorvaleInTray(const NorvaleOptions& options = {});
    Tray TrayOf(const NorvaleProcess& norvale) const { return Tray(desktop, norvale.Pid()); }
    /// Returns once `norvale` has handled the input sent before the call and the window manager
    /// has shown every window it asked for meanwhile, so that what did not show by then never
    /// will: opens and closes the tray menu, which pops up only after the earlier input, then
    /// waits for the window manager, which handles its requests in order.
    void Settle(pid_t pid) const;
    void Settle(const NorvaleProcess& norvale) const { Settle(norvale.Pid()); }
    /// Double-clicks the tray icon of `norvale`, which has no note yet, and waits for the note
    /// it makes; fails the test when none shows.
    WindowInfo NewNoteFromTray(const NorvaleProcess& norvale) const;

    /// Clicks into the note's text, waits until the note is active and types `text`.
    void TypeIntoNote(const WindowInfo& note, const std::string& text) const;
    /// Clicks into the note's text area and waits until the note is active.
    void FocusNoteText(const WindowInfo& note) const { FocusNoteText(note, desktop); }
    /// The same on the desktop of another session.
    static void FocusNoteText(const WindowInfo& note, const Desktop& on);
    /// The note's text as selecting all of it and copying it gives it; an empty note copies
    /// nothing and gives "". Nothing when the copy does not reach the clipboard.
    std::optional<std::string> CopyNoteText(const WindowInfo& note) const;
    /// Picks a font in the font dialog of process `pid`: types `name` into its search field, takes
    /// the first font that matches and confirms; returns once the dialog is gone.
    void ChooseFontInDialog(pid_t pid, const std::string& name) const;
    /// Saves a screenshot into the session's folder and returns its path.
    std::string Screenshot(const std::string& name) const;

    bool windowManagerAtStart = true;
    bool trayHostAtStart = true;
    XSession session;
    Desktop desktop{session};
    DataFile dataFile{session};

private:
    class FailureScreenshots;

    std::vector<std::unique_ptr<NorvaleProcess>> processes;
    FailureScreenshots* failureScreenshots = nullptr; ///< owned by gtest's listener list
};
