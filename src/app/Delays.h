#pragma once

/// How long Norvale waits for what takes its time on a desktop.
struct Delays
{
    /// A pause in typing this long saves the note...
    int autoSaveQuietMs = 2000;
    /// ...and so does typing on without a pause for this long.
    int autoSaveLongestMs = 30000;
    /// How long after the start a missing tray counts as none at all: a panel started at
    /// log-on may come up after Norvale.
    int trayWaitMs = 10000;
    /// How long a program that writes the data file in place may hold it open after its last
    /// write before the notes stop waiting for it.
    int writerWaitMs = 10000;
    /// A sync engine's conflict copy is read once it has stood unchanged this long: the engine
    /// has finished writing it.
    int copySettleMs = 2000;
    /// A conflict copy of another machine's version, young and holding notes new here, waits
    /// this long from its making: that machine's Norvale, when it runs, takes in its own copy
    /// and removes it, and the removal passes through the engine (which holds removals back
    /// for up to a minute), while its notes come here through its next save in any case.
    int foreignCopyWaitMs = 90000;
};

/// The delays, each shortened by the factor `scale` when that is a number above 0 and below 1
/// (the tests set NORVALE_DELAY_SCALE, so that they need not wait seconds of real time); no
/// delay goes below 10 ms.
Delays ScaledDelays(const char* scale);
