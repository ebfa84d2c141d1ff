#pragma once

#include <wx/gdicmn.h>

#include <functional>
#include <vector>

/// One connected monitor: all of it, and the part of it that windows may use (without panels).
struct MonitorArea
{
    wxRect geometry;
    wxRect workArea;
};

/// The connected monitors as the display server reports them now, in screen coordinates.
std::vector<MonitorArea> ConnectedMonitors();

/// Tells whenever the monitors change: one plugged in or out, moved, or set to a new size.
class MonitorWatch
{
public:
    explicit MonitorWatch(std::function<void()> changed);
    ~MonitorWatch();
    MonitorWatch(const MonitorWatch&) = delete;
    MonitorWatch& operator=(const MonitorWatch&) = delete;

private:
    static void OnMonitorsChanged(void* screen, MonitorWatch* self);

    std::function<void()> changed;
    void* screen = nullptr;
    unsigned long handler = 0;
};
