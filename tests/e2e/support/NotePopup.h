#pragma once

#include "Desktop.h"

#include <sys/types.h>

#include <optional>

/// A note's options popup, opened and used with the real pointer.
class NotePopup
{
public:
    static constexpr int width = 88;
    static constexpr int height = 115;
    // The middle of some controls, in the popup's own coordinates.
    static constexpr Point onTopBox{30, 72};
    static constexpr Point wordWrapBox{30, 87};
    static constexpr Point setFontButton{44, 104};

    NotePopup(const Desktop& desktop, pid_t pid) : desktop(desktop), pid(pid) {}

    /// The options popup the process shows, if any.
    std::optional<WindowInfo> Shown() const;
    /// Clicks the note icon of `note` and waits until the popup shows and is active.
    WindowInfo Open(const WindowInfo& note) const;
    /// Clicks `point` of the shown `popup` and waits until the popup has closed.
    void Choose(const WindowInfo& popup, const Point& point) const;

private:
    const Desktop& desktop;
    pid_t pid;
};
