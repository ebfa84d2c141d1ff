#pragma once

#include <string>

/// Why another user could change what `folder` holds, or swap it or a folder above it for one of
/// their own; empty when only this user and root can. Every folder from the root down must
/// belong to this user or root and be closed to writing by group and others, except one with
/// the sticky bit whose next folder down is this user's own (others cannot rename that); the
/// folder itself must be closed to group and others whatever its bits.
std::string WhyOthersMayChange(const std::string& folder);
