#pragma once

#include <wx/string.h>

/// Where the data file is: beside the program for a portable copy, otherwise per user.
struct DataFileChoice
{
    wxString path;
    /// The file is the one beside the program.
    bool besideProgram = false;
    /// A file beside the program that must not be used, and why; empty when there is none.
    wxString refused;
    wxString why;
};

/// Chooses the data file from the environment and the file system, changing neither. Only a
/// plain file of the user's own beside the program, on a path no other user may change, is
/// used there: such a file is safe from being swapped for a link to another file or for
/// someone else's notes. The per-user file is <data home>/BrightfoldNorvale/15/norvale.bin:
/// "15" is a fixed folder name that every release uses, so that a new release finds the notes
/// where an earlier one put them; it means nothing more. `program` is the path of the program's
/// own file (see ExecutablePath); empty when it is not known.
DataFileChoice ChooseDataFile(const wxString& program);
