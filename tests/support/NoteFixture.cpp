#include "NoteFixture.h"

#include "app/MainApp.h"
#include "note/Note.h"

#include "ScreenTest.h"

#include <wx/filefn.h>
#include <wx/toplevel.h>

#include <fstream>
#include <iterator>

void NoteFixture::SetUp()
{
    store = std::make_unique<PrivateStore>();
    note = new Note();
    wxGetApp().AddNote(note);
    note->Move(notePlace);
    ShowOnScreen(note);
    // wxGTK may take a configure event of the window manager's for a move to (0,0) while the
    // note stays where it is; placing it again puts its idea of its place right.
    note->Move(notePlace);
    WaitFor("the note to stand in its place", [&] { return note->GetPosition() == notePlace; });
    ParkPointer();
}

void NoteFixture::TearDown()
{
    ParkPointer();
    MainApp& app = wxGetApp();
    for (Note* n : app.notes)
        n->Destroy();
    app.notes.clear();
    // Anything a test left open: popups, dialogs.
    for (wxWindow* window : wxTopLevelWindows)
        window->Destroy();
    Flush();
    store.reset();
}

std::optional<StoredData> NoteFixture::Saved() const
{
    std::ifstream in(store->Path().utf8_string(), std::ios::binary);
    if (!in)
        return std::nullopt;
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return ReadDataFile(bytes);
}

void NoteFixture::ForgetSaves() const
{
    if (wxFileExists(store->Path()))
        wxRemoveFile(store->Path());
}

wxPoint NoteFixture::OnScreen(wxWindow* window, const wxPoint& client)
{
    return window->ClientToScreen(client);
}

wxPoint NoteFixture::Centre(wxWindow* window)
{
    return window->ClientToScreen(wxPoint(0, 0)) + window->GetClientSize() / 2;
}
