#pragma once

#include <chrono>
#include <optional>

/// The time the toolkit's event being handled now happened, as the X server stamped it (in
/// milliseconds on the server's clock): the time of the press that made a tray icon's "activate",
/// however late the program gets to it. Nothing when no event with a time is being handled.
std::optional<std::chrono::milliseconds> CurrentEventTime();
