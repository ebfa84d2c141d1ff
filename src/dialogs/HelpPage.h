#pragma once

#include <wx/string.h>

/// The built-in usage help that the help window shows: one HTML page without links.
wxString HelpPageText();
