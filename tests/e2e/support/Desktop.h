#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

class XSession;

using WindowId = unsigned long;

/// A point on the screen or in a window, in Norvale's own (logical) pixels.
struct Point
{
    int x;
    int y;
};

/// What xwininfo tells about a window; the position is that of its top-left corner on screen.
struct WindowInfo
{
    WindowId id = 0;
    std::string name;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool viewable = false;
    bool overrideRedirect = false;

    int CentreX() const { return x + width / 2; }
    int CentreY() const { return y + height / 2; }
};

std::ostream& operator<<(std::ostream& out, const WindowInfo& window);

struct Rgb
{
    unsigned char red = 0;
    unsigned char green = 0;
    unsigned char blue = 0;

    bool operator==(const Rgb& other) const
    {
        return red == other.red && green == other.green && blue == other.blue;
    }
    bool operator!=(const Rgb& other) const { return !(*this == other); }
};

std::ostream& operator<<(std::ostream& out, const Rgb& colour);

/// A rectangle of the screen's pixels.
struct Image
{
    int width = 0;
    int height = 0;
    std::vector<Rgb> pixels; ///< row by row

    Rgb At(int x, int y) const { return pixels[static_cast<size_t>(y * width + x)]; }
    /// How many pixels differ from those of `other` (an image of the same size).
    int CountDifferences(const Image& other) const;
    /// How many pixels in the rectangle are darker than `limit` in each channel.
    int CountDarker(int left, int top, int right, int bottom, int limit) const;
};

/// Looks at and drives the windows of a session through xdotool, xwininfo, xprop and import,
/// the way a user's mouse and keyboard would. Positions, sizes and images are in the session's
/// logical pixels: at scale 2 each is two screen pixels wide and high, and a grabbed pixel is the
/// average of its screen pixels, so that anything not drawn exactly doubled shows as a colour
/// of its own.
class Desktop
{
public:
    explicit Desktop(const XSession& session) : session(session) {}

    const XSession& Session() const { return session; }

    // Windows
    /// Every window that process `pid` created (by its _NET_WM_PID), shown or not.
    std::vector<WindowId> WindowsOf(pid_t pid) const;
    /// The window as it is now; nothing when it no longer exists.
    std::optional<WindowInfo> Info(WindowId window) const;
    /// The values of a window property as xprop prints them, one per entry; empty when unset.
    std::vector<std::string> Property(WindowId window, const std::string& name) const;
    /// The window manager's state atoms of the window (_NET_WM_STATE_ABOVE, ...).
    std::vector<std::string> NetWmState(WindowId window) const;
    bool HasType(WindowId window, const std::string& type) const;
    /// The shown notes of process `pid`: its ordinary windows titled "Norvale".
    std::vector<WindowInfo> NoteWindows(pid_t pid) const;
    /// Waits until process `pid` shows `count` notes, and returns them.
    std::vector<WindowInfo>
    WaitForNotes(pid_t pid, size_t count,
                 std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;
    /// The shown dialog windows (type _NET_WM_WINDOW_TYPE_DIALOG) of process `pid`.
    std::vector<WindowInfo> DialogWindows(pid_t pid) const;
    /// A shown popup menu of process `pid`.
    std::optional<WindowInfo> PopupMenu(pid_t pid) const;
    /// Every popup menu of process `pid` that shows.
    std::vector<WindowInfo> PopupMenus(pid_t pid) const;
    /// A shown window whose title is exactly `title`.
    std::optional<WindowInfo> FindWindowByTitle(const std::string& title) const;
    /// Returns once the window manager has handled every request made before the call: a
    /// window mapped before then is managed and shown.
    void SyncWithWindowManager() const;
    /// The windows the window manager manages, from the bottom of the stack to the top.
    std::vector<WindowId> StackingOrder() const;
    /// The window that the window manager reports as active, or 0.
    WindowId ActiveWindow() const;
    /// Asks the window manager to activate the window and waits until it is active.
    bool Activate(WindowId window) const;
    /// The window's parent, or 0 for a top-level window (a child of the root) or a lost one.
    WindowId Parent(WindowId window) const;
    /// True once the window is unmapped or destroyed.
    bool IsGone(WindowId window) const;
    /// Asks for a new size of the window, as a user's resize through the window manager would.
    void Resize(WindowId window, int width, int height) const;

    // Input, through the XTEST extension, so that programs see it as real input
    void MoveMouse(int x, int y) const;
    void MouseDown(int button = 1) const;
    void MouseUp(int button = 1) const;
    void Click(int x, int y, int button = 1) const;
    /// Two clicks 100 ms apart, well within the double-click time.
    void DoubleClick(int x, int y) const;
    /// Types text into whatever has the keyboard focus.
    void TypeText(const std::string& text) const;
    /// Presses and releases keys one after the other, in xdotool's names ("Down", "ctrl+v").
    void PressKeys(const std::vector<std::string>& keys) const;
    /// Holds a key down (xdotool's name for it, "alt") until KeyUp.
    void KeyDown(const std::string& key) const;
    void KeyUp(const std::string& key) const;

    // Pixels
    Image Grab(int x, int y, int width, int height) const;
    Image Grab(const WindowInfo& window) const;
    /// The window's pixels once two grabs in a row agree, so that drawing has finished.
    Image GrabSettled(const WindowInfo& window) const;
    /// Saves the whole screen as a PNG file.
    void Screenshot(const std::string& path) const;

    // Clipboard
    /// The clipboard's text as a program pasting it would get it; nothing when it holds none.
    std::optional<std::string> ClipboardText() const;
    /// The formats the clipboard offers.
    std::vector<std::string> ClipboardTargets() const;

private:
    void Xdotool(const std::vector<std::string>& arguments) const;
    /// A logical coordinate as xdotool's screen coordinate.
    std::string OnScreen(int coordinate) const;
    /// The windows `xdotool search` finds with `arguments`, from a walk of the whole tree.
    std::vector<WindowId> Search(const std::vector<std::string>& arguments) const;

    const XSession& session;
};
