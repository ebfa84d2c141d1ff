/*
 * Checks that a note's text control pastes plain text by whichever route the paste comes, and that
 * its undo and redo cover the user's edits but not text set by the program. The fixture shows
 * "Hello world" in a real frame with "world" selected, and the tests fill the system clipboard and
 * then send events or call the control directly. Key events are built by hand and given to the
 * control's handlers; whether such an event was skipped tells whether the control took the key or
 * passed it on.
 */
#include "note/NoteTextCtrl.h"

#include "GuiTest.h"

#include <gtest/gtest.h>
#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/frame.h>

#include <gtk/gtk.h>

#include <functional>
#include <string>
#include <vector>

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
        // A child of the frame, which destroys it along with itself.
        text = new NoteTextCtrl(frame, wxID_ANY, "Hello world", wxPoint(5, 22), wxSize(190, 73),
                                wxTE_MULTILINE | wxNO_BORDER, wxDefaultValidator,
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
        // A failed ASSERT leaves only this helper and not the test that called it, so the test's
        // own checks still run.
        ASSERT_TRUE(wxTheClipboard->Open());
        auto* both = new wxDataObjectComposite;
        // The true marks HTML as the preferred format, so a control that took the preferred offer
        // would insert the formatted text.
        both->Add(new wxHTMLDataObject(html), true);
        both->Add(new wxTextDataObject(plain));
        // The clipboard now owns the composite, and the composite owns its two parts, so nothing
        // is deleted here.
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
        // Each route starts from the same text and selection, because the previous one has
        // replaced "world".
        text->SetValue("Hello world");
        text->SetSelection(6, 11);
        PutFormatted("<b>bold</b> <i>there</i>", "bold there");
        p.paste(text);
        EXPECT_EQ("Hello bold there", text->GetValue()) << p.path;
        long from = 0, to = 0;
        text->GetSelection(&from, &to);
        // The paste starts at 6 and "bold there" has 10 characters, which puts the caret at 16.
        EXPECT_EQ(16, from) << p.path; // caret after the pasted text
        EXPECT_EQ(16, to) << p.path;
    }
}

TEST_F(NoteTextCtrlTest, PasteWithoutTextOnTheClipboardChangesNothing)
{
    PutNothing();
    // "world" is still selected, so a paste that removed the selection before finding the
    // clipboard empty would show as "Hello ".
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
        // Something is ready to be pasted, so a key wrongly taken for a paste would change the
        // text.
        PutFormatted("<b>x</b>", "x");
        wxKeyEvent key(wxEVT_KEY_DOWN);
        key.m_keyCode = c.code;
        key.SetControlDown(c.control);
        key.SetEventObject(text);
        text->GetEventHandler()->ProcessEvent(key);
        // Skipped means the control's own handling still runs.
        EXPECT_TRUE(key.GetSkipped()) << c.code;
        // The text stays even for plain letters, because ProcessEvent runs the event handlers only
        // and GTK's own typing is not reached.
        EXPECT_EQ("Hello world", text->GetValue()) << c.code;
    }
}

namespace
{
wxKeyEvent Key(wxWindow* target, int code, int modifiers)
{
    wxKeyEvent key(wxEVT_KEY_DOWN);
    key.m_keyCode = code;
    key.SetControlDown(modifiers & wxMOD_CONTROL);
    key.SetShiftDown(modifiers & wxMOD_SHIFT);
    key.SetAltDown(modifiers & wxMOD_ALT);
    key.SetEventObject(target);
    return key;
}

void PutText(const wxString& plain)
{
    ASSERT_TRUE(wxTheClipboard->Open());
    wxTheClipboard->SetData(new wxTextDataObject(plain));
    wxTheClipboard->Close();
}

wxString Selected(wxTextCtrl* text)
{
    long from = 0, to = 0;
    text->GetSelection(&from, &to);
    // Both ends in one string, so a single comparison covers them: "11-11" is a caret and "6-11" a
    // selection.
    return wxString::Format("%ld-%ld", from, to);
}
} // namespace

TEST_F(NoteTextCtrlTest, ThePastesOfTheUserAreUndoneAndRedoneButTheProgramsTextIsNot)
{
    // The text the control was made with is not the user's edit.
    EXPECT_FALSE(text->CanUndo());
    EXPECT_FALSE(text->CanRedo());

    PutText("there");
    text->Paste(); // over the selected "world"
    // Pasted at the caret that the first paste left at 11, and a step of its own: the first undo
    // takes off only the "!".
    PutText("!");
    text->Paste();
    EXPECT_EQ("Hello there!", text->GetValue());
    EXPECT_TRUE(text->CanUndo());
    EXPECT_FALSE(text->CanRedo());

    text->Undo();
    EXPECT_EQ("Hello there", text->GetValue());
    EXPECT_EQ("11-11", Selected(text));
    text->Undo();
    EXPECT_EQ("Hello world", text->GetValue());
    EXPECT_EQ("6-11", Selected(text)) << "the replaced text is selected again";
    EXPECT_FALSE(text->CanUndo());
    EXPECT_TRUE(text->CanRedo());
    text->Redo();
    EXPECT_EQ("Hello there", text->GetValue());
    EXPECT_EQ("11-11", Selected(text));

    // The same text set again (a control showing its text anew) leaves the history as it was.
    text->ChangeValue("Hello there");
    EXPECT_TRUE(text->CanUndo());
    EXPECT_TRUE(text->CanRedo());
    text->Redo();
    EXPECT_EQ("Hello there!", text->GetValue());
    // Goes back to the middle state, with one step to undo and one to redo, so that the checks
    // below show SetValue dropping both.
    text->Undo();

    // Setting the value is the program's change: the history no longer fits it.
    text->SetValue("Something else");
    EXPECT_FALSE(text->CanUndo());
    EXPECT_FALSE(text->CanRedo());
    text->Undo();
    EXPECT_EQ("Something else", text->GetValue());
}

TEST_F(NoteTextCtrlTest, UndoAndRedoKeysAreTakenAndOthersGoOn)
{
    PutText("there");
    text->Paste();
    // Made after the paste, so it counts only the changes that the keys below cause.
    EventCounter changes(text, wxEVT_TEXT);
    const struct
    {
        int code;
        int modifiers;
        const char* value;
    } keys[] = {
        {'Z', wxMOD_CONTROL, "Hello world"},
        {'Z', wxMOD_CONTROL | wxMOD_SHIFT, "Hello there"},
        {'Z', wxMOD_CONTROL, "Hello world"},
        {'Y', wxMOD_CONTROL, "Hello there"},
    };
    for (const auto& k : keys)
    {
        wxKeyEvent key = Key(text, k.code, k.modifiers);
        text->GetEventHandler()->ProcessEvent(key);
        // Not skipped means the key was taken, so the control's own handling does not act on it a
        // second time.
        EXPECT_FALSE(key.GetSkipped()) << k.code << " " << k.modifiers;
        EXPECT_EQ(k.value, text->GetValue()) << k.code << " " << k.modifiers;
    }
    // Undo and redo change the text like any edit does: the note hears of each.
    EXPECT_GE(changes.Count(), 4);

    // The cast gives the list a single type, which the loop needs to deduce it. An undo is
    // available at this point, so a key wrongly taken would turn the text into "Hello world"; Ctrl
    // with Alt must not pass for Ctrl alone.
    for (const int modifiers : {0, int(wxMOD_ALT), wxMOD_CONTROL | wxMOD_ALT})
    {
        wxKeyEvent key = Key(text, 'Z', modifiers);
        text->GetEventHandler()->ProcessEvent(key);
        EXPECT_TRUE(key.GetSkipped()) << modifiers;
        EXPECT_EQ("Hello there", text->GetValue()) << modifiers;
    }
}

TEST_F(NoteTextCtrlTest, TheRightClickMenuOffersUndoAndRedoGreyedWhenThereIsNothingToDo)
{
    // What the menu holds as GTK is about to show it: label and sensitivity of each item.
    const auto menuItems = [this]
    {
        GtkWidget* menu = gtk_menu_new();
        // A new GTK widget has a floating reference; sinking it makes this code the owner, so the
        // menu stays valid until the unref at the end.
        g_object_ref_sink(menu);
        // Emitting the signal by hand lets its handlers fill the menu without a menu opening on
        // the screen.
        g_signal_emit_by_name(text->GetConnectWidget(), "populate-popup", menu);
        std::vector<std::string> items;
        GList* children = gtk_container_get_children(GTK_CONTAINER(menu));
        // Only the first three entries are read, so whatever else is in the menu does not matter
        // here.
        for (GList* child = children; child && items.size() < 3; child = child->next)
        {
            GtkWidget* item = GTK_WIDGET(child->data);
            const char* label = GTK_IS_SEPARATOR_MENU_ITEM(item)
                                    ? "-"
                                    : gtk_menu_item_get_label(GTK_MENU_ITEM(item));
            // Copies the label, which belongs to the menu item and goes away with the menu below.
            items.push_back(std::string(label) +
                            (gtk_widget_get_sensitive(item) ? "" : " (greyed)"));
        }
        // Frees the list alone; the items in it still belong to the menu.
        g_list_free(children);
        gtk_widget_destroy(menu);
        g_object_unref(menu);
        return items;
    };
    using Items = std::vector<std::string>;
    EXPECT_EQ((Items{"_Undo (greyed)", "_Redo (greyed)", "-"}), menuItems());
    PutText("there");
    text->Paste();
    EXPECT_EQ((Items{"_Undo", "_Redo (greyed)", "-"}), menuItems());
    text->Undo();
    EXPECT_EQ((Items{"_Undo (greyed)", "_Redo", "-"}), menuItems());
}
