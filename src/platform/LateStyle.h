#pragma once

#include <wx/colour.h>
#include <wx/font.h>
#include <wx/window.h>

/// A window whose colours and font reach the toolkit once, when its top-level window shows,
/// rather than at every change made while that window is hidden.
///
/// wxGTK works out the widget's whole style again at each SetBackgroundColour,
/// SetForegroundColour and SetFont, and a note's frame and text get several of them before the
/// note first shows (the defaults, then the stored colours and font). While the top-level
/// window is hidden the changes are only kept; ShowStyle, called as it shows, gives the toolkit
/// the result in one go. A shown window takes each change at once, as before.
template <class Window> class LateStyle : public Window
{
public:
    using Window::Window;

    bool SetBackgroundColour(const wxColour& colour) override
    {
        return Keep(wxWindowBase::SetBackgroundColour(colour));
    }

    bool SetForegroundColour(const wxColour& colour) override
    {
        return Keep(wxWindowBase::SetForegroundColour(colour));
    }

    bool SetFont(const wxFont& font) override { return Keep(wxWindowBase::SetFont(font)); }

    /// Gives the toolkit the colours and font set while the top-level window was hidden.
    void ShowStyle()
    {
        if (!stylePending)
            return;
        stylePending = false;
        this->GTKApplyWidgetStyle(true);
    }

private:
    bool Keep(bool changed)
    {
        if (!changed)
            return false;
        if (wxGetTopLevelParent(this)->IsShown())
            this->GTKApplyWidgetStyle(true);
        else
            stylePending = true;
        return true;
    }

    bool stylePending = false;
};
