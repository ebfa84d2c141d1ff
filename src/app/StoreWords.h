#pragma once

#include "storage/StoreNotice.h"

#include <wx/string.h>

/// What the user reads of a notice about the data file.
wxString Worded(const StoreNotice& notice);
