#pragma once

#include <wx/event.h>
#include <wx/gdicmn.h>

#include <functional>

class wxTopLevelWindow;

/// A top-level window's own record of where it stands on the screen. wxGTK's cached position
/// cannot be trusted: it takes it from the window manager's configure reports, which can say
/// (0,0) while the window is being mapped on a busy desktop, and GTK then shows the window
/// there the next time it is shown. The record follows every move the program asks for and,
/// while the window is on screen, every move the window manager reports.
class PlaceTracker
{
public:
    /// `moved` is called after each change of the record.
    PlaceTracker(wxTopLevelWindow& window, std::function<void()> moved);
    ~PlaceTracker();
    PlaceTracker(const PlaceTracker&) = delete;
    PlaceTracker& operator=(const PlaceTracker&) = delete;

    wxPoint Place() const { return place; }
    /// Asks GTK to map the window at its recorded place; call it before showing the window.
    void RequestPlace();

private:
    static int OnConfigureEvent(void* widget, void* event, void* data);
    void OnMove(wxMoveEvent& event);
    /// Whether GTK is handing on a configure report of this window right now.
    bool InConfigureReport() const;

    void Record(const wxPoint& now);

    wxTopLevelWindow& window;
    std::function<void()> moved;
    wxPoint place;
    // A move the program asked for while the window is on screen reaches the X server only
    // after the window manager has answered; until the server shows it, its reports are older.
    bool awaitingMove = false;
    unsigned long configureHandler = 0;
};
