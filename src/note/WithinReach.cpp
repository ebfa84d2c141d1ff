#include "note/WithinReach.h"

#include "note/NoteGeometry.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
// The least of the strip that must show for a pointer to take hold of it.
constexpr long long grabWidth = 16;
constexpr long long grabHeight = 4;

// A data file may place a note anywhere an int reaches: the sums are taken in 64 bits.
long long Overlap(long long start, long long length, long long areaStart, long long areaLength)
{
    return std::min(start + length, areaStart + areaLength) - std::max(start, areaStart);
}

bool CanGrab(const wxRect& note, const wxRect& monitor)
{
    const long long stripWidth = note.width - 2 * noteMargin;
    const long long width =
        Overlap(static_cast<long long>(note.x) + noteMargin, stripWidth, monitor.x, monitor.width);
    const long long height = Overlap(static_cast<long long>(note.y) + noteMargin, stripHeight,
                                     monitor.y, monitor.height);
    return width >= std::min(grabWidth, stripWidth) && width > 0 &&
           height >= std::min<long long>(grabHeight, stripHeight);
}

/// The start of a span of `length` moved the least into [areaStart, areaStart + areaLength).
int Clamp(int start, int length, int areaStart, int areaLength)
{
    return static_cast<int>(std::clamp<long long>(
        start, areaStart, static_cast<long long>(areaStart) + areaLength - length));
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
    for (const MonitorArea& monitor : monitors)
        if (CanGrab(note, monitor.geometry))
            return note;

    wxRect best = note;
    double bestDistance = std::numeric_limits<double>::infinity();
    for (const MonitorArea& monitor : monitors)
    {
        // A work area the desktop does not know is the whole monitor.
        const wxRect area = monitor.workArea.IsEmpty() ? monitor.geometry : monitor.workArea;
        if (area.IsEmpty())
            continue;
        const wxRect fitted = Fit(note, area);
        const double distance = std::hypot(static_cast<double>(fitted.x) - note.x,
                                           static_cast<double>(fitted.y) - note.y);
        if (distance < bestDistance)
        {
            bestDistance = distance;
            best = fitted;
        }
    }
    return best;
}
