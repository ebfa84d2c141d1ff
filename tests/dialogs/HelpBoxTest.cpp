/*
 * Opens help windows and checks their frame, their page view and how long they live. OpenBox()
 * shows a box and records a weak reference to it, and ViewOf() finds the HTML view inside. The
 * tests then resize, close or orphan a box and wait for the effect. The weak references tell
 * whether a box still exists, and TearDown() destroys those that do.
 */
#include "dialogs/HelpBox.h"

#include "GuiTest.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/html/htmlcell.h>
#include <wx/html/htmlwin.h>
#include <wx/weakref.h>

namespace
{
class HelpBoxTest : public testing::Test
{
protected:
    void TearDown() override
    {
        for (auto& box : boxes)
            if (box)
                box->Destroy();
        Flush();
    }

    HelpBox* OpenBox(wxWindow* parent = nullptr)
    {
        auto* box = new HelpBox(parent, "Norvale Help");
        box->Show(true);
        boxes.emplace_back(box);
        Flush();
        return box;
    }

    // Null also when the box has more than one child, so the tests' null check proves as well that
    // the view is alone in the window.
    static wxHtmlWindow* ViewOf(wxWindow* box)
    {
        return box->GetChildren().size() == 1
                   ? dynamic_cast<wxHtmlWindow*>(box->GetChildren().front())
                   : nullptr;
    }

    std::vector<wxWeakRef<HelpBox>> boxes;
};

TEST_F(HelpBoxTest, IsAResizableWindowOfItsOwnShowingTheHelpPage)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "main");
    HelpBox* box = OpenBox(frame);

    // The frame was passed as parent, yet the box must not become its child, or it would be
    // deleted along with it.
    EXPECT_EQ(box->GetParent(), nullptr);
    EXPECT_EQ(box->GetTitle(), "Norvale Help");
    EXPECT_EQ(box->GetName(), "dialog");
    // HasFlag() is true when any bit matches, so a combined mask would pass with one style
    // present; hence one flag at a time.
    for (long flag :
         {wxCAPTION, wxSYSTEM_MENU, wxCLOSE_BOX, wxMINIMIZE_BOX, wxMAXIMIZE_BOX, wxRESIZE_BORDER})
        EXPECT_TRUE(box->HasFlag(flag)) << flag;
    ASSERT_EQ(box->GetIcons().GetIconCount(), 1u);
    EXPECT_EQ(box->GetIcons().GetIconByIndex(0).GetSize(), wxSize(16, 16));

    wxHtmlWindow* view = ViewOf(box);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetName(), "htmlWindow");
    EXPECT_TRUE(view->HasFlag(wxHW_SCROLLBAR_AUTO));
    const wxString text = view->ToText();
    for (const char* heading :
         {"Norvale Help", "Creating a new sticky note:", "Saving a sticky note:",
          "Show covered sticky notes:", "Exiting Norvale:", "Global sticky note options:",
          "Auto Start:", "Individual sticky note options:", "Word Wrap:"})
        EXPECT_TRUE(text.Contains(heading)) << heading;

    // The window does not close with the frame it was opened from.
    frame->Destroy();
    // Destroy() defers the deletion of the frame; the check on the box means something once that
    // has been carried out.
    Flush();
    EXPECT_TRUE(boxes.back());
}

TEST_F(HelpBoxTest, ViewFillsTheWindowAndScrollsOnlyWhenNeeded)
{
    HelpBox* box = OpenBox();
    wxHtmlWindow* view = ViewOf(box);
    ASSERT_NE(view, nullptr);
    // GTK draws overlay scroll bars only under the pointer, so "shown" means "can scroll".
    const auto scrolls = [view](int orient)
    { return view->GetScrollRange(orient) > view->GetScrollThumb(orient); };

    // Too small for the page, so that it has to scroll vertically.
    box->SetClientSize(300, 200);
    EXPECT_TRUE(WaitFor("the page view to fill the box",
                        [&] { return view->GetSize() == box->GetClientSize(); }));
    EXPECT_TRUE(WaitFor("a vertical scroll bar", [&] { return scrolls(wxVERTICAL); }));

    // Wide enough for every line, and then as tall as the page laid out at that width.
    box->SetClientSize(1000, 200);
    EXPECT_TRUE(WaitFor("the page view to fill the box",
                        [&] { return view->GetSize() == box->GetClientSize(); }));
    // The width decides how lines wrap and so how tall the page is, which is why the height is
    // read after the wait above. A page 900 high gives a client height of 920.
    box->SetClientSize(1000, view->GetInternalRepresentation()->GetHeight() + 20);
    EXPECT_TRUE(WaitFor("the page view to fill the box",
                        [&] { return view->GetSize() == box->GetClientSize(); }));
    EXPECT_TRUE(WaitFor("the scroll bars to go",
                        [&] { return !scrolls(wxVERTICAL) && !scrolls(wxHORIZONTAL); }));
}

TEST_F(HelpBoxTest, ClosingDestroysOnlyThatWindow)
{
    wxWeakRef<HelpBox> first = OpenBox();
    wxWeakRef<HelpBox> second = OpenBox();
    first->Close();
    EXPECT_TRUE(WaitFor("the first box to close", [&] { return !first; }));
    EXPECT_TRUE(second && second->IsShown());
}
} // namespace
