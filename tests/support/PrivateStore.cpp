/*
 * Points the application's store and state folder at a temporary folder while the object lives.
 */
#include "PrivateStore.h"

#include "app/MainApp.h"
#include "app/StoreWords.h"
#include "storage/DataFileStore.h"

#include <gtest/gtest.h>
#include <wx/utils.h>

PrivateStore::PrivateStore()
{
    // Machine-local files (the deleted notes) go to the folder too.
    hadStateHome = wxGetEnv("XDG_STATE_HOME", &stateHome);
    wxSetEnv("XDG_STATE_HOME", StatePath());
    DataFileChoice choice;
    choice.path = Path();
    StoreNotice problem{};
    EXPECT_TRUE(wxGetApp().store->Claim(choice, problem)) << Worded(problem);
}

PrivateStore::~PrivateStore()
{
    // Given up while the folder still exists: `dir` is destroyed only after this body.
    wxGetApp().store->Abandon();
    // A variable that was not set is removed again.
    if (hadStateHome)
        wxSetEnv("XDG_STATE_HOME", stateHome);
    else
        wxUnsetEnv("XDG_STATE_HOME");
}
