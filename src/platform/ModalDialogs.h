#pragma once

#include <wx/modalhook.h>

#include <vector>

/// Keeps account of the modal dialogs that are open, so that the program can answer them
/// before it ends: a dialog's own loop must return before the windows it belongs to go.
class ModalDialogs : public wxModalDialogHook
{
public:
    /// Answers every open modal dialog with Cancel; true when there was one.
    bool CancelAll();
    bool AnyOpen() const { return !open.empty(); }

protected:
    int Enter(wxDialog* dialog) override;
    void Exit(wxDialog* dialog) override;

private:
    std::vector<wxDialog*> open;
};
