/*
 * Makes a uniquely named directory with mkdtemp, which replaces the Xs, and deletes it with its
 * contents.
 */
#include "TempDir.h"

#include <wx/filename.h>

#include <cstdlib>

TempDir::TempDir()
{
    wxString base = wxFileName::GetTempDir() + "/norvale-test-XXXXXX";
    wxCharBuffer buffer = base.utf8_str();
    path = wxString::FromUTF8(mkdtemp(buffer.data()));
}

TempDir::~TempDir()
{
    if (!path.empty())
        wxFileName::Rmdir(path, wxPATH_RMDIR_RECURSIVE);
}
