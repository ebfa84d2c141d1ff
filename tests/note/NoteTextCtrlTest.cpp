#include "note/NoteTextCtrl.h"

#include "GuiTest.h"

#include <gtest/gtest.h>
#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/frame.h>

#include <functional>

namespace
{
wxKeyEvent ControlV(wxWindow* target, bool shift)
{
    wxKeyEvent key(wxEVT_KEY_DOWN);
    key.m_keyCode = 'V';
    key.SetControlDown(true);
    key.SetShiftDown(shift);
    key.SetEventObject(target);
    return key;
}

class NoteTextCtrlTest : public testing::Test
{
protected:
    void SetUp() override
    {
        frame = new wxFrame(nullptr, wxID_ANY, "paste");
        text = new NoteTextCtrl(frame, wxID_ANY, "Hello world", wxPoint(5, 22), wxSize(190, 73),
                                wxTE_MULTILINE | wxTE_RICH | wxNO_BORDER, wxDefaultValidator,
                                "text");
        frame->Show();
        Flush();
        text->SetSelection(6, 11); // "world"
    }

    void TearDown() override
    {
        frame->Destroy();
        Flush();
    }

    // Formatted text as a word processor or browser offers it: HTML next to plain text.
    static void PutFormatted(const wxString& html, const wxString& plain)
    {
        ASSERT_TRUE(wxTheClipboard->Open());
        auto* both = new wxDataObjectComposite;
        both->Add(new wxHTMLDataObject(html), true);
        both->Add(new wxTextDataObject(plain));
        wxTheClipboard->SetData(both);
        wxTheClipboard->Close();
    }

    static void PutNothing()
    {
        ASSERT_TRUE(wxTheClipboard->Open());
        wxTheClipboard->Clear();
        wxTheClipboard->Close();
    }

    wxFrame* frame = nullptr;
    NoteTextCtrl* text = nullptr;
};
} // namespace

TEST_F(NoteTextCtrlTest, EveryPastePathInsertsPlainTextOverTheSelection)
{
    const struct
    {
        const char* path;
        std::function<void(NoteTextCtrl*)> paste;
    } paths[] = {
        {"Paste()", [](NoteTextCtrl* t) { t->Paste(); }},
        {"Ctrl+V",
         [](NoteTextCtrl* t) {
             wxKeyEvent key = ControlV(t, false);
             t->GetEventHandler()->ProcessEvent(key);
         }},
        {"Ctrl+Shift+V",
         [](NoteTextCtrl* t) {
             wxKeyEvent key = ControlV(t, true);
             t->GetEventHandler()->ProcessEvent(key);
         }},
        {"toolkit paste event",
         [](NoteTextCtrl* t) {
             wxClipboardTextEvent event(wxEVT_TEXT_PASTE, t->GetId());
             event.SetEventObject(t);
             t->GetEventHandler()->ProcessEvent(event);
         }},
    };
    for (const auto& p : paths)
    {
        text->SetValue("Hello world");
        text->SetSelection(6, 11);
        PutFormatted("<b>bold</b> <i>there</i>", "bold there");
        p.paste(text);
        EXPECT_EQ("Hello bold there", text->GetValue()) << p.path;
        long from = 0, to = 0;
        text->GetSelection(&from, &to);
        EXPECT_EQ(16, from) << p.path; // caret after the pasted text
        EXPECT_EQ(16, to) << p.path;
    }
}

TEST_F(NoteTextCtrlTest, PasteWithoutTextOnTheClipboardChangesNothing)
{
    PutNothing();
    wxKeyEvent key = ControlV(text, false);
    text->GetEventHandler()->ProcessEvent(key);
    text->Paste();
    EXPECT_EQ("Hello world", text->GetValue());
}

TEST_F(NoteTextCtrlTest, OtherKeysGoOnToTheControl)
{
    const struct
    {
        int code;
        bool control;
    } cases[] = {{'V', false}, {'C', true}, {'A', false}};
    for (const auto& c : cases)
    {
        PutFormatted("<b>x</b>", "x");
        wxKeyEvent key(wxEVT_KEY_DOWN);
        key.m_keyCode = c.code;
        key.SetControlDown(c.control);
        key.SetEventObject(text);
        text->GetEventHandler()->ProcessEvent(key);
        // Skipped means the control's own handling still runs.
        EXPECT_TRUE(key.GetSkipped()) << c.code;
        EXPECT_EQ("Hello world", text->GetValue()) << c.code;
    }
}
