#pragma once

class wxWindow;

/// Spares a window that never takes typing (a note's strip, its buttons, its grips) the input
/// method wx gives every window it draws itself. Call it right after the window is created.
///
/// When GTK realizes such a window, wx makes it an input method context of its own, which at
/// once makes the input method module's context behind it, with about a dozen signal handlers
/// between them: a few kilobytes a window, for keys that never come. The window gets one shared
/// context that passes every key on unchanged instead, which is what wx does without a context.
void SkipInputMethod(wxWindow& window);
