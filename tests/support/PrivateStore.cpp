#include "PrivateStore.h"

#include "app/MainApp.h"
#include "storage/DataFileStore.h"

#include <gtest/gtest.h>

PrivateStore::PrivateStore()
{
    MainApp& app = wxGetApp();
    saved = std::move(app.store);
    app.store = std::make_unique<DataFileStore>();
    DataFileChoice choice;
    choice.path = Path();
    wxString problem;
    EXPECT_TRUE(app.store->Claim(choice, problem)) << problem;
}

PrivateStore::~PrivateStore()
{
    wxGetApp().store = std::move(saved);
}
