#pragma once

#include <wx/gdicmn.h>

#include <functional>

class wxMouseCaptureLostEvent;
class wxMouseEvent;
class wxWindow;

/// The press, capture and drag that the title strip and the corner grips share: a left press
/// on the window captures the mouse, each motion while the button is held reports where the
/// pointer is, and the release or the loss of the capture ends the drag.
class PointerDrag
{
public:
    struct Handlers
    {
        /// The press, at a point of the window's own.
        std::function<void(const wxPoint& pressed)> started;
        /// The pointer moved to `screen` during the drag.
        std::function<void(const wxPoint& screen)> moved;
        /// The drag is over; runs once per drag.
        std::function<void()> ended;
    };

    PointerDrag(wxWindow& window, Handlers handlers);
    ~PointerDrag();
    PointerDrag(const PointerDrag&) = delete;
    PointerDrag& operator=(const PointerDrag&) = delete;

    bool IsDragging() const { return dragging; }

private:
    void OnLeftDown(wxMouseEvent& event);
    void OnMotion(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);
    void OnCaptureLost(wxMouseCaptureLostEvent& event);
    void End();

    wxWindow& window;
    Handlers handlers;
    bool dragging = false;
};
