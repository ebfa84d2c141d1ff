/*
 * Parses the factor strictly, then shrinks the default delays in place.
 */
#include "app/Delays.h"

#include <algorithm>
#include <cstdlib>

Delays ScaledDelays(const char* scale)
{
    Delays delays;
    if (scale == nullptr)
        return delays;
    char* end = nullptr;
    const double factor = std::strtod(scale, &end);
    // Negated so that NaN, which fails both comparisons, also keeps the defaults.
    if (end == scale || *end != '\0' || !(factor > 0 && factor < 1))
        return delays;
    // With 0.001, 30000 becomes 30, but 2000 becomes 2 and is raised to 10.
    for (int* delay : {&delays.autoSaveQuietMs, &delays.autoSaveLongestMs, &delays.trayWaitMs,
                       &delays.writerWaitMs, &delays.copySettleMs, &delays.foreignCopyWaitMs})
        *delay = std::max(10, static_cast<int>(*delay * factor));
    return delays;
}
