#pragma once

#include <wx/string.h>

#include <functional>

class wxWindow;

/// What a screen reader (through AT-SPI) is told a control that Norvale draws itself is: GTK
/// sees only a plain container in it.
enum class AccessibleRole
{
    PushButton,
    CheckBox,
    RadioButton,
    /// A resize grip: ATK has no role of its own for one.
    Grip,
    Link,
};

/// Tells assistive technology that `window` is a control of `role` named `name`, which their
/// "click" action presses as `press` does (run once the action's call has been answered). A
/// check box or radio button reads whether it is ticked from `checked`. The control shows no
/// parts of its own to them. Call it once, as the control is made.
void DescribeToAssistiveTech(wxWindow& window, AccessibleRole role, const wxString& name,
                             std::function<void()> press, std::function<bool()> checked = nullptr);

/// Names the top-level `window` for assistive technology, whatever its title; its accessible
/// object is made only when one asks for it.
void NameForAssistiveTech(wxWindow& window, const wxString& name);
