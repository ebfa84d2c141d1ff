#pragma once

/// Where the running Norvale takes commands on the user's session bus: the name (also its
/// interface's) and the object.
namespace CommandBus
{
inline constexpr char name[] = "app.norvale.Norvale";
inline constexpr char objectPath[] = "/app/norvale/Norvale";
} // namespace CommandBus
