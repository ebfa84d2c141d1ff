#pragma once

/// Whether the desktop's icon theme holds an icon named `name`; asked afresh each time, so that
/// an icon installed meanwhile counts.
bool IconThemeHas(const char* name);
