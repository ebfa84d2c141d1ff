/*
 * Opens the toolkit's message box, its font dialog and the program's own FontDialog in turn, and
 * has ModalDialogs::CancelAll() end each from inside its modal loop. The cancel is queued on the
 * owner frame first, because ShowModal() does not return until its dialog ends.
 */
#include "platform/ModalDialogs.h"
#include "dialogs/FontDialog.h"

#include "GuiTest.h"

#include <gtest/gtest.h>
#include <wx/fontdlg.h>
#include <wx/frame.h>
#include <wx/msgdlg.h>

#include <functional>
#include <memory>

TEST(ModalDialogsTest, CancelAllAnswersEveryKindOfOpenDialog)
{
    ModalDialogs dialogs;
    dialogs.Register();
    EXPECT_FALSE(dialogs.CancelAll());

    wxFrame* owner = new wxFrame(nullptr, wxID_ANY, "owner");
    owner->Show();
    const struct
    {
        const char* kind;
        std::function<int()> show;
    } kinds[] = {
        {"message box",
         [owner]
         {
             wxMessageDialog box(owner, "Question?", "Caption", wxOK | wxCANCEL);
             return box.ShowModal();
         }},
        {"font dialog",
         [owner]
         {
             wxFontDialog box(owner, wxFontData());
             return box.ShowModal();
         }},
        {"notes' font dialog",
         [owner]
         {
             FontDialog box(owner, wxFontData());
             return box.ShowModal();
         }},
    };
    for (const auto& kind : kinds)
    {
        bool wasOpen = false;
        // Runs inside the dialog's own loop, as a termination signal would.
        owner->CallAfter(
            [&]
            {
                // The condition never holds, so the whole time goes into running events, which
                // lets the dialog finish opening before it is cancelled.
                WaitFor(
                    "nothing, for the time given", [] { return false; }, 200);
                wasOpen = dialogs.CancelAll();
            });
        EXPECT_EQ(wxID_CANCEL, kind.show()) << kind.kind;
        EXPECT_TRUE(wasOpen) << kind.kind;
        // The dialog has ended and left the register, so nothing remains to cancel.
        EXPECT_FALSE(dialogs.CancelAll()) << kind.kind;
    }
    owner->Destroy();
    Flush();
}
