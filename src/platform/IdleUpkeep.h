#pragma once

class wxWindow;

/// The toolkit's idle upkeep of `window` and every window inside it (showing what was shown
/// before it could be, tab order, cursors), without the idle events that wx would send each of
/// them too. For windows none of whose handlers takes idle events: wx sends one to every window
/// of the program after every event, and with hundreds of notes that was most of what a key
/// cost.
void RunIdleUpkeep(wxWindow& window);
