#include "PrivateStore.h"

#include "app/MainApp.h"
#include "app/StoreWords.h"
#include "storage/DataFileStore.h"

#include <gtest/gtest.h>

PrivateStore::PrivateStore()
{
    DataFileChoice choice;
    choice.path = Path();
    StoreNotice problem{};
    EXPECT_TRUE(wxGetApp().store->Claim(choice, problem)) << Worded(problem);
}

PrivateStore::~PrivateStore()
{
    wxGetApp().store->Abandon();
}
