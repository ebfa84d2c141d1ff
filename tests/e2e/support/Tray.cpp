#include "Tray.h"

#include "Wait.h"
#include "XSession.h"

#include <algorithm>
#include <set>
#include <stdexcept>
#include <string>

namespace
{
using namespace std::chrono_literals;

// Text, check boxes and check marks are dark; the menu's background, its border, its separators
// and a highlighted row are not.
constexpr int ink = 128;

struct Band
{
    int top;
    int bottom; // one past the last row
};

/// The rows of the menu that hold text, one band per item.
std::vector<Band> TextBands(const Image& menu)
{
    std::vector<Band> bands;
    int gap = 0;
    for (int y = 0; y < menu.height; ++y)
    {
        if (menu.CountDarker(0, y, menu.width, y + 1, ink) == 0)
        {
            ++gap;
            continue;
        }
        // A mnemonic's underline sits a row or two below its letters.
        if (!bands.empty() && gap <= 3)
            bands.back().bottom = y + 1;
        else
            bands.push_back({y, y + 1});
        gap = 0;
    }
    return bands;
}

int LeftmostInk(const Image& menu, const Band& band)
{
    for (int x = 0; x < menu.width; ++x)
        if (menu.CountDarker(x, band.top, x + 1, band.bottom, ink) > 0)
            return x;
    return menu.width;
}

/// Reads the check marks of the menu's items. Check items draw something in the column left of
/// the labels: GTK a dark box, with a mark inside it when checked; Qt a light box that does not
/// count as ink, so that only the mark of a checked item shows.
std::vector<bool> ReadCheckMarks(const Image& menu)
{
    const std::vector<Band> bands = TextBands(menu);
    if (bands.size() != trayMenuItemCount)
        throw std::runtime_error("the menu shows " + std::to_string(bands.size()) +
                                 " rows of text instead of " + std::to_string(trayMenuItemCount));
    // Labels start in one column; boxes stand to its left.
    int labels = 0;
    for (const Band& band : bands)
        labels = std::max(labels, LeftmostInk(menu, band));
    const int indicatorRight = labels - 3;

    std::vector<bool> checks;
    for (const Band& band : bands)
    {
        int left = menu.width, top = menu.height, right = -1, bottom = -1;
        for (int y = band.top; y < band.bottom; ++y)
            for (int x = 0; x < indicatorRight; ++x)
                if (menu.CountDarker(x, y, x + 1, y + 1, ink) > 0)
                {
                    left = std::min(left, x);
                    right = std::max(right, x);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
        if (right < 0)
        {
            checks.push_back(false);
            continue;
        }
        // A box's top edge is ink nearly from end to end (its corners may be round); a mark's top
        // is not.
        const bool box =
            3 * menu.CountDarker(left, top, right + 1, top + 1, ink) >= 2 * (right - left);
        checks.push_back(!box ||
                         menu.CountDarker(left + 3, top + 3, right - 2, bottom - 2, ink) > 2);
    }
    return checks;
}
} // namespace

std::vector<bool> ReadMenuCheckMarks(const Image& menu)
{
    return ReadCheckMarks(menu);
}

std::optional<WindowInfo> Tray::Icon() const
{
    if (desktop.Session().TrayHostPid() < 0)
        return std::nullopt;
    const std::vector<WindowId> hostWindows = desktop.WindowsOf(desktop.Session().TrayHostPid());
    const std::set<WindowId> host(hostWindows.begin(), hostWindows.end());
    for (const WindowId window : desktop.WindowsOf(pid))
    {
        const std::optional<WindowInfo> info = desktop.Info(window);
        if (!info || !info->viewable || desktop.Property(window, "_XEMBED_INFO").empty())
            continue;
        // Until the host embeds it, the icon's window may stand on the desktop by itself.
        for (WindowId parent = desktop.Parent(window); parent != 0; parent = desktop.Parent(parent))
            if (host.count(parent) != 0)
                return info;
    }
    return std::nullopt;
}

bool Tray::WaitForIcon(std::chrono::milliseconds timeout) const
{
    return WaitUntil([this] { return Icon().has_value(); }, timeout);
}

void Tray::Click() const
{
    const WindowInfo icon = RequireIcon();
    desktop.Click(icon.CentreX(), icon.CentreY());
}

void Tray::MiddleClick() const
{
    const WindowInfo icon = RequireIcon();
    desktop.Click(icon.CentreX(), icon.CentreY(), 2);
}

void Tray::DoubleClick() const
{
    const WindowInfo icon = RequireIcon();
    desktop.DoubleClick(icon.CentreX(), icon.CentreY());
}

std::optional<WindowInfo> Tray::OpenMenu() const
{
    const WindowInfo icon = RequireIcon();
    // A window manager may drop a click that comes within a moment of a window mapping (seen
    // with mutter right after the icon came), and then every click for some seconds more: on a
    // busy machine three clicks 5 s apart right after the start all went, where one 15 s after
    // the first opened the menu at once. So the click is made again only once a menu has had
    // long enough to come; a menu that was only slow closes at the second click, and the next
    // one opens.
    std::optional<WindowInfo> menu;
    for (int attempt = 0; attempt < 3 && !menu; ++attempt)
    {
        desktop.Click(icon.CentreX(), icon.CentreY(), 3);
        WaitUntil([&] { return (menu = desktop.PopupMenu(pid)).has_value(); }, 15s);
    }
    return menu;
}

void Tray::OpenAndCloseMenu() const
{
    CloseMenu(RequireMenu());
}

void Tray::Choose(TrayMenuItem item) const
{
    const WindowInfo menu = RequireMenu();
    std::vector<std::string> keys(static_cast<size_t>(item), "Down");
    keys.push_back("Return");
    desktop.PressKeys(keys);
    if (!WaitUntil([&] { return desktop.IsGone(menu.id); }, 5s))
        throw std::runtime_error("the tray menu stayed open after choosing an item");
}

std::vector<bool> Tray::CheckMarks() const
{
    const WindowInfo menu = RequireMenu();
    const Image image = desktop.GrabSettled(menu);
    CloseMenu(menu);
    return ReadCheckMarks(image);
}

bool Tray::IsChecked(TrayMenuItem item) const
{
    return CheckMarks().at(static_cast<size_t>(item) - 1);
}

WindowInfo Tray::RequireIcon() const
{
    const std::optional<WindowInfo> icon = Icon();
    if (!icon)
        throw std::runtime_error("no tray icon of process " + std::to_string(pid));
    return *icon;
}

WindowInfo Tray::RequireMenu() const
{
    const std::optional<WindowInfo> menu = OpenMenu();
    if (!menu)
        throw std::runtime_error("the tray menu of process " + std::to_string(pid) +
                                 " did not open");
    return *menu;
}

void Tray::CloseMenu(const WindowInfo& menu) const
{
    desktop.PressKeys({"Escape"});
    if (!WaitUntil([&] { return desktop.IsGone(menu.id); }, 5s))
        throw std::runtime_error("the tray menu did not close");
}
