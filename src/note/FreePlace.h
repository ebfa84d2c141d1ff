#pragma once

#include <wx/gdicmn.h>

#include <vector>

/// Where a new note of `size` wanted at `wanted` stands so that it does not hide a note standing
/// at exactly that place (`taken`: the top-left corners of the notes on the screen): stepped down
/// and right by the height of the title strip until its place is free, starting again from the
/// top-left corner of `workArea` where a step would leave it. A second new note opening exactly
/// over the first looks as if nothing happened.
wxPoint FreePlace(const wxPoint& wanted, const wxSize& size, const std::vector<wxPoint>& taken,
                  const wxRect& workArea);
