/*
 * Claims the data file in the application's store, then abandons it before the folder member is
 * removed.
 */
#include "PrivateStore.h"

#include "app/MainApp.h"
#include "storage/DataFileStore.h"

#include <gtest/gtest.h>

PrivateStore::PrivateStore()
{
    DataFileChoice choice;
    choice.path = Path();
    wxString problem;
    EXPECT_TRUE(wxGetApp().store->Claim(choice, problem)) << problem;
}

PrivateStore::~PrivateStore()
{
    wxGetApp().store->Abandon();
}
