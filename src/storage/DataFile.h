#pragma once

#include "storage/ValueCodecs.h"

#include <wx/colour.h>
#include <wx/string.h>

#include <optional>
#include <string>
#include <vector>

/// The global options stored in the data file's header block.
struct StoredOptions
{
    bool hideAll = false;
    FontDescription defaultFont;
    wxColour defaultTextColour{0, 0, 0};
};

/// One note as the data file holds it.
struct StoredNote
{
    NoteRect rect;
    wxColour noteColour{255, 255, 192};
    wxColour titleColour{230, 230, 167};
    bool onTop = false;
    bool wordWrap = true;
    FontDescription font;
    wxColour textColour{0, 0, 0};
    /// Line breaks are single LF characters.
    wxString text;
};

/// What a data file yields: the options when its header block was complete, and every note
/// up to the first damaged record.
struct StoredData
{
    std::optional<StoredOptions> options;
    std::vector<StoredNote> notes;
};

/// The bytes of a data file holding these options and notes. Text is stored as UTF-8 with
/// every line break as LF, and each length counts the body's bytes.
std::string WriteDataFile(const StoredOptions& options, const std::vector<StoredNote>& notes);

/// Reads the bytes of a data file. Never fails: reading stops at the first record that is
/// incomplete or damaged, keeping every note before it; a text body cut short by the end of
/// the file keeps what is there. Text that is not UTF-8 is read as Windows-1252.
StoredData ReadDataFile(const std::string& bytes);
