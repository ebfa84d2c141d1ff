#pragma once

#include <wx/string.h>

/// A fresh directory under the test's temporary folder, removed with the object.
class TempDir
{
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const wxString& Path() const { return path; }

private:
    wxString path;
};
