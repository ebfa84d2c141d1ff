#pragma once

#include <functional>

/// Whether the desktop's icon theme holds an icon named `name`; asked afresh each time, so that
/// an icon installed meanwhile counts.
bool IconThemeHas(const char* name);

/// Calls `changed` each time the desktop's icon theme changes (another theme chosen, icons
/// installed or removed), for as long as it lives.
class IconThemeWatch
{
public:
    explicit IconThemeWatch(std::function<void()> changed);
    ~IconThemeWatch();
    IconThemeWatch(const IconThemeWatch&) = delete;
    IconThemeWatch& operator=(const IconThemeWatch&) = delete;

private:
    static void OnChanged(void* theme, IconThemeWatch* self);

    std::function<void()> changed;
    unsigned long handler = 0;
};
