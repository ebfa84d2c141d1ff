#pragma once

#include "storage/DataFile.h"

#include "GuiTest.h"
#include "PrivateStore.h"

#include <gtest/gtest.h>
#include <wx/gdicmn.h>

#include <memory>
#include <optional>

class Note;

/// A shown note at a known place, registered with the application, whose saves go to a
/// data file of its own.
class NoteFixture : public testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    /// The data file as the last save left it, or nothing when no save happened.
    std::optional<StoredData> Saved() const;
    void ForgetSaves() const;

    /// A point of `window` in screen coordinates, from its client coordinates.
    static wxPoint OnScreen(wxWindow* window, const wxPoint& client);
    static wxPoint Centre(wxWindow* window);

    std::unique_ptr<PrivateStore> store;
    Note* note = nullptr;
    const wxPoint notePlace{300, 250};
};
