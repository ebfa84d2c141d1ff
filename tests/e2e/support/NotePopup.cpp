/*
 * Finds a process's options popup by its size, opens it with a click on the note and waits for it
 * to close after a choice.
 */
#include "NotePopup.h"

#include "Wait.h"

#include <stdexcept>

using namespace std::chrono_literals;

std::optional<WindowInfo> NotePopup::Shown() const
{
    for (const WindowId window : desktop.WindowsOf(pid))
    {
        // A window can vanish after it was listed, so Info may return nothing.
        const std::optional<WindowInfo> info = desktop.Info(window);
        if (info && info->viewable && info->width == width && info->height == height)
            return info;
    }
    return std::nullopt;
}

WindowInfo NotePopup::Open(const WindowInfo& note) const
{
    desktop.Click(note.x + 12, note.y + 12);
    std::optional<WindowInfo> popup;
    if (!WaitUntil([&] { return (popup = Shown()).has_value(); }))
        throw std::runtime_error("no options popup showed");
    if (!WaitUntil([&] { return desktop.ActiveWindow() == popup->id; }, 5s))
        throw std::runtime_error("the options popup did not become active");
    return *popup;
}

void NotePopup::Choose(const WindowInfo& popup, const Point& point) const
{
    // For a popup at (200, 300), onTopBox {30, 72} is clicked at (230, 372).
    desktop.Click(popup.x + point.x, popup.y + point.y);
    if (!WaitUntil([&] { return desktop.IsGone(popup.id); }))
        throw std::runtime_error("the options popup stayed open");
}
