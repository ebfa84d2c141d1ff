#include "note/PointerDrag.h"

#include <wx/utils.h>
#include <wx/window.h>

PointerDrag::PointerDrag(wxWindow& window, Handlers handlers)
    : window(window), handlers(std::move(handlers))
{
    window.Bind(wxEVT_MOTION, &PointerDrag::OnMotion, this);
    window.Bind(wxEVT_LEFT_DOWN, &PointerDrag::OnLeftDown, this);
    // A press soon after a click is told as a double-click alone (wxGTK drops the press that
    // comes with it): it grabs the note all the same.
    window.Bind(wxEVT_LEFT_DCLICK, &PointerDrag::OnLeftDown, this);
    window.Bind(wxEVT_LEFT_UP, &PointerDrag::OnLeftUp, this);
    window.Bind(wxEVT_MOUSE_CAPTURE_LOST, &PointerDrag::OnCaptureLost, this);
}

PointerDrag::~PointerDrag()
{
    window.Unbind(wxEVT_MOTION, &PointerDrag::OnMotion, this);
    window.Unbind(wxEVT_LEFT_DOWN, &PointerDrag::OnLeftDown, this);
    window.Unbind(wxEVT_LEFT_DCLICK, &PointerDrag::OnLeftDown, this);
    window.Unbind(wxEVT_LEFT_UP, &PointerDrag::OnLeftUp, this);
    window.Unbind(wxEVT_MOUSE_CAPTURE_LOST, &PointerDrag::OnCaptureLost, this);
}

void PointerDrag::OnLeftDown(wxMouseEvent& event)
{
    handlers.started(event.GetPosition());
    if (!window.HasCapture())
        window.CaptureMouse();
    dragging = true;
}

void PointerDrag::OnMotion(wxMouseEvent& event)
{
    if (!event.LeftIsDown() || !dragging)
        return;
    // The pointer's own screen position, not the event's: an event taken before the window's
    // last move or resize reached the screen holds a position relative to where the window
    // stood then (GTK even sends one more motion with it when a resize moves a grip under a
    // still pointer), and the window would run ahead of the pointer by that move.
    handlers.moved(wxGetMousePosition());
}

void PointerDrag::OnLeftUp(wxMouseEvent&)
{
    End();
}

void PointerDrag::OnCaptureLost(wxMouseCaptureLostEvent&)
{
    End();
}

void PointerDrag::End()
{
    if (!dragging)
        return;
    dragging = false;
    if (window.HasCapture())
        window.ReleaseMouse();
    handlers.ended();
}
