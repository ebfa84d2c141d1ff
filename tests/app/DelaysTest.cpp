/*
 * Checks how a factor given as text scales the program's waiting times, comparing with a default
 * Delays so that no normal value is repeated here.
 */
#include "app/Delays.h"

#include <gtest/gtest.h>

namespace
{
TEST(Delays, OnlyAFactorBetweenZeroAndOneShortensThemAndNoneGoesBelowTenMilliseconds)
{
    const Delays normal;
    // The null pointer stands for an unset factor; 0 and 1 are themselves outside the accepted
    // range.
    for (const char* ignored : {static_cast<const char*>(nullptr), "", "fast", "0", "1", "2",
                                "-0.5", "0.5x", "nan"})
    {
        const Delays delays = ScaledDelays(ignored);
        EXPECT_EQ(delays.autoSaveQuietMs, normal.autoSaveQuietMs) << (ignored ? ignored : "unset");
        EXPECT_EQ(delays.trayWaitMs, normal.trayWaitMs) << (ignored ? ignored : "unset");
    }
    const Delays half = ScaledDelays("0.5");
    EXPECT_EQ(half.autoSaveQuietMs, normal.autoSaveQuietMs / 2);
    EXPECT_EQ(half.autoSaveLongestMs, normal.autoSaveLongestMs / 2);
    EXPECT_EQ(half.trayWaitMs, normal.trayWaitMs / 2);
    EXPECT_EQ(half.writerWaitMs, normal.writerWaitMs / 2);
    EXPECT_EQ(half.copySettleMs, normal.copySettleMs / 2);
    EXPECT_EQ(half.foreignCopyWaitMs, normal.foreignCopyWaitMs / 2);
    // A millionth of the pause would fall under the floor, so 10 comes back.
    EXPECT_EQ(ScaledDelays("0.000001").autoSaveQuietMs, 10);
}
} // namespace
