#include "note/WithinReach.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace
{
// The title strip within the note's window.
constexpr int stripMargin = 5;
constexpr int stripHeight = 16;
// The least of the strip that must show for a pointer to take hold of it.
constexpr int grabWidth = 16;
constexpr int grabHeight = 4;

bool CanGrab(const wxRect& strip, const wxRect& monitor)
{
    const wxRect shown = strip.Intersect(monitor);
    return !shown.IsEmpty() && shown.width >= std::min(grabWidth, strip.width) &&
           shown.height >= std::min(grabHeight, strip.height);
}

/// The start of a span of `length` moved the least into [areaStart, areaStart + areaLength).
int Clamp(int start, int length, int areaStart, int areaLength)
{
    return std::clamp(start, areaStart, areaStart + areaLength - length);
}

wxRect Fit(const wxRect& note, const wxRect& area)
{
    wxRect fitted(note.x, note.y, std::min(note.width, area.width),
                  std::min(note.height, area.height));
    fitted.x = Clamp(fitted.x, fitted.width, area.x, area.width);
    fitted.y = Clamp(fitted.y, fitted.height, area.y, area.height);
    return fitted;
}
} // namespace

wxRect WithinReach(const wxRect& note, const std::vector<MonitorArea>& monitors)
{
    const wxRect strip(note.x + stripMargin, note.y + stripMargin, note.width - 2 * stripMargin,
                       stripHeight);
    for (const MonitorArea& monitor : monitors)
        if (CanGrab(strip, monitor.geometry))
            return note;

    wxRect best = note;
    long long bestDistance = std::numeric_limits<long long>::max();
    for (const MonitorArea& monitor : monitors)
    {
        // A work area the desktop does not know is the whole monitor.
        const wxRect area = monitor.workArea.IsEmpty() ? monitor.geometry : monitor.workArea;
        if (area.IsEmpty())
            continue;
        const wxRect fitted = Fit(note, area);
        const long long dx = fitted.x - note.x;
        const long long dy = fitted.y - note.y;
        const long long distance = dx * dx + dy * dy;
        if (distance < bestDistance)
        {
            bestDistance = distance;
            best = fitted;
        }
    }
    return best;
}
