#pragma once

/// Whether GLib finds the user's session bus without starting one: it starts one (through
/// dbus-launch, a fork of this process) only when neither the environment nor the user's
/// runtime folder names one.
bool SessionBusKnown();
