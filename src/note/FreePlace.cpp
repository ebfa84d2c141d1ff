#include "note/FreePlace.h"

#include <algorithm>

namespace
{
// From a note's top edge to its text: the title strip and the margin above it.
constexpr int step = 22;
} // namespace

wxPoint FreePlace(const wxPoint& wanted, const wxSize& size, const std::vector<wxPoint>& taken,
                  const wxRect& workArea)
{
    const auto isTaken = [&](const wxPoint& place)
    { return std::find(taken.begin(), taken.end(), place) != taken.end(); };
    wxPoint place = wanted;
    // Every note can push the place on once, and each start from the corner once more.
    for (size_t tries = 0; tries <= 2 * taken.size() && isTaken(place); ++tries)
    {
        place += wxPoint(step, step);
        if (place.x + size.x > workArea.GetRight() + 1 ||
            place.y + size.y > workArea.GetBottom() + 1)
            place = workArea.GetTopLeft();
    }
    return place;
}
