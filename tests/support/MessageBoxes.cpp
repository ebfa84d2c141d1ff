/*
 * Stands in for the user at message boxes: each is recorded and answered from the hook, so it
 * never opens.
 */
#include "MessageBoxes.h"

#include <wx/msgdlg.h>

MessageBoxes::MessageBoxes(int answer, std::function<void()> seen)
    : answer(answer), seen(std::move(seen))
{
    Register();
}

MessageBoxes::~MessageBoxes()
{
    Unregister();
}

int MessageBoxes::Enter(wxDialog* dialog)
{
    auto* box = dynamic_cast<wxMessageDialog*>(dialog);
    // wxID_NONE lets any other dialog open as usual.
    if (!box)
        return wxID_NONE;
    shown.push_back({box->GetTitle(), box->GetMessage()});
    if (seen)
        seen();
    return answer;
}
