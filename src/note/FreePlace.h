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

/// Where a note of `size` that is another version of the note at `other` goes so that both can
/// be read at once: beside it on the right, else on the left, below or above, the first side
/// where the work area holds it whole and it covers none of `notes`; where no side is free,
/// stepped down and right from `other` as FreePlace steps.
wxPoint BesidePlace(const wxRect& other, const wxSize& size, const std::vector<wxRect>& notes,
                    const wxRect& workArea);
