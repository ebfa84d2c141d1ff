#pragma once

#include <functional>

typedef struct _GSignalInvocationHint GSignalInvocationHint;
typedef struct _GValue GValue;

/// Hears middle-button presses on the program's XEmbed tray icon, which wx's GTK glue drops (it
/// reports the left and right buttons only).
class StatusIconMiddleClick
{
public:
    /// Calls `pressed` at each press, from the toolkit's event handling; hears nothing when no
    /// XEmbed icon has been made yet.
    explicit StatusIconMiddleClick(std::function<void()> pressed);
    ~StatusIconMiddleClick();
    StatusIconMiddleClick(const StatusIconMiddleClick&) = delete;
    StatusIconMiddleClick& operator=(const StatusIconMiddleClick&) = delete;

    /// Whether presses are heard.
    bool IsListening() const { return hook != 0; }

private:
    static int OnPress(GSignalInvocationHint* hint, unsigned count, const GValue* values,
                       void* self);

    std::function<void()> pressed;
    unsigned signal = 0;
    unsigned long hook = 0;
};
