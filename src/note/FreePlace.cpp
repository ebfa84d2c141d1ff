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

wxPoint BesidePlace(const wxRect& other, const wxSize& size, const std::vector<wxRect>& notes,
                    const wxRect& workArea)
{
    // A gap that shows the two as two notes.
    constexpr int gap = 8;
    const wxPoint sides[] = {
        {other.GetRight() + 1 + gap, other.y},
        {other.x - gap - size.x, other.y},
        {other.x, other.GetBottom() + 1 + gap},
        {other.x, other.y - gap - size.y},
    };
    for (const wxPoint& side : sides)
    {
        const wxRect place(side, size);
        if (workArea.Contains(place) &&
            std::none_of(notes.begin(), notes.end(),
                         [&](const wxRect& note) { return note.Intersects(place); }))
            return side;
    }
    std::vector<wxPoint> taken;
    for (const wxRect& note : notes)
        taken.push_back(note.GetTopLeft());
    return FreePlace(other.GetTopLeft(), size, taken, workArea);
}
