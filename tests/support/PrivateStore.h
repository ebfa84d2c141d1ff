#pragma once

#include "TempDir.h"

#include <wx/string.h>

/// While it lives, the application's saves go to a data file in a folder of its own, claimed
/// as a run claims its file, and its machine-local files to that folder's "state"; at its end
/// the file is given up, and saves write nothing.
class PrivateStore
{
public:
    PrivateStore();
    ~PrivateStore();
    PrivateStore(const PrivateStore&) = delete;
    PrivateStore& operator=(const PrivateStore&) = delete;

    /// The data file's path.
    wxString Path() const { return dir.Path() + "/norvale.bin"; }
    /// The folder of its machine-local files (XDG_STATE_HOME).
    wxString StatePath() const { return dir.Path() + "/state"; }

private:
    TempDir dir;
    bool hadStateHome = false;
    wxString stateHome;
};
