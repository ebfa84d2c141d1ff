#include "platform/ModalDialogs.h"

#include <wx/dialog.h>

#include <gtk/gtk.h>

#include <algorithm>

bool ModalDialogs::CancelAll()
{
    for (wxDialog* dialog : open)
    {
        // Message boxes run GTK's own dialog loop, which only a response ends; the other
        // dialogs end their wx loop on the same response or on EndModal.
        GtkWidget* widget = static_cast<GtkWidget*>(dialog->GetHandle());
        if (widget && GTK_IS_DIALOG(widget))
            gtk_dialog_response(GTK_DIALOG(widget), GTK_RESPONSE_CANCEL);
        else if (dialog->IsModal())
            dialog->EndModal(wxID_CANCEL);
    }
    return !open.empty();
}

int ModalDialogs::Enter(wxDialog* dialog)
{
    open.push_back(dialog);
    return wxID_NONE;
}

void ModalDialogs::Exit(wxDialog* dialog)
{
    open.erase(std::remove(open.begin(), open.end(), dialog), open.end());
}
