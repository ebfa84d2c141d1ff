/*
 * Drives and inspects an X desktop by running command-line tools in the session and parsing what
 * they print. Window queries start from an xdotool search, and each id found is then looked up
 * with xwininfo and xprop and filtered by state, name or type. Input goes out through xdotool, and
 * pictures come back from import as PPM data. Callers work in unscaled coordinates: positions and
 * sizes are multiplied by the session's scale on the way out and divided by it on the way in.
 * Windows can vanish between two commands, so lookups return optionals and several methods poll.
 */
#include "Desktop.h"

#include "Wait.h"
#include "XSession.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace
{
using namespace std::chrono_literals;

// Gives an id in the form passed to xwininfo and xprop, so 255 becomes "0xff". The xdotool calls
// take decimal ids instead.
std::string Hex(WindowId window)
{
    std::ostringstream out;
    out << "0x" << std::hex << window;
    return out.str();
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
        if (!line.empty())
            lines.push_back(line);
    return lines;
}

// Base 0 lets stoul accept both decimal and 0x-prefixed ids. A line that does not start with a
// number makes it throw.
std::vector<WindowId> ParseWindowIds(const std::string& text)
{
    std::vector<WindowId> windows;
    for (const std::string& line : Lines(text))
        windows.push_back(std::stoul(line, nullptr, 0));
    return windows;
}

/// The number after `label` in xwininfo's output.
int Field(const std::string& text, const std::string& label)
{
    const size_t at = text.find(label);
    if (at == std::string::npos)
        throw std::runtime_error("xwininfo printed no \"" + label + "\"");
    // atoi skips the spaces after the label, stops at the first character that is no digit, and
    // keeps a minus sign, which a window partly off the screen needs.
    return std::atoi(text.c_str() + at + label.size());
}

// Puts a backslash before each character with a meaning in a regular expression, so "Note (1)"
// becomes "Note \(1\)" and matches literally.
std::string EscapeRegex(const std::string& text)
{
    std::string escaped;
    for (const char c : text)
    {
        if (std::string("\\^$.|?*+()[]{}").find(c) != std::string::npos)
            escaped += '\\';
        escaped += c;
    }
    return escaped;
}

// Reads the text header with stream extraction and the pixels by offset from the same string. A
// 2x1 image with the header "P6", "2 1", "255", each ended by a newline, has its pixels at offset
// 11 and needs 11 + 3 * 2 = 17 bytes.
Image ParsePpm(const std::string& data)
{
    std::istringstream in(data);
    std::string magic;
    int maximum = 0;
    Image image;
    in >> magic >> image.width >> image.height >> maximum;
    // Extraction stops right after the maximum. Skipping all whitespace here instead could swallow
    // pixel bytes that happen to have the value of a space or newline.
    in.get(); // the single whitespace before the pixels
    const size_t count = static_cast<size_t>(image.width) * static_cast<size_t>(image.height);
    const size_t offset = static_cast<size_t>(in.tellg());
    if (magic != "P6" || maximum != 255 || data.size() < offset + 3 * count)
        throw std::runtime_error("import gave no 8-bit PPM image");
    image.pixels.resize(count);
    for (size_t i = 0; i < count; ++i)
    {
        // Where char is signed, bytes above 127 would be negative; the cast keeps them in the
        // range 128 to 255.
        image.pixels[i].red = static_cast<unsigned char>(data[offset + 3 * i]);
        image.pixels[i].green = static_cast<unsigned char>(data[offset + 3 * i + 1]);
        image.pixels[i].blue = static_cast<unsigned char>(data[offset + 3 * i + 2]);
    }
    return image;
}
/// The image with each `scale` x `scale` block of pixels made one pixel of their average colour.
Image Reduced(const Image& screen, int scale)
{
    if (scale == 1)
        return screen;
    Image image;
    // The division drops pixels at the right and bottom edges that do not fill a whole block.
    image.width = screen.width / scale;
    image.height = screen.height / scale;
    image.pixels.resize(static_cast<size_t>(image.width) * static_cast<size_t>(image.height));
    const int count = scale * scale;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
        {
            int red = 0, green = 0, blue = 0;
            for (int dy = 0; dy < scale; ++dy)
                for (int dx = 0; dx < scale; ++dx)
                {
                    const Rgb pixel = screen.At(x * scale + dx, y * scale + dy);
                    red += pixel.red;
                    green += pixel.green;
                    blue += pixel.blue;
                }
            // Adding half the count rounds to the nearest value. At scale 2, reds of 10, 10, 11
            // and 11 add up to 42, and (42 + 2) / 4 gives 11 where plain division would give 10.
            image.pixels[static_cast<size_t>(y * image.width + x)] = {
                static_cast<unsigned char>((red + count / 2) / count),
                static_cast<unsigned char>((green + count / 2) / count),
                static_cast<unsigned char>((blue + count / 2) / count)};
        }
    return image;
}
} // namespace

// Prints the form 0x1a "Norvale" 200x100+30+40, and adds the state only when it is out of the
// ordinary.
std::ostream& operator<<(std::ostream& out, const WindowInfo& window)
{
    return out << Hex(window.id) << " \"" << window.name << "\" " << window.width << "x"
               << window.height << "+" << window.x << "+" << window.y
               << (window.viewable ? "" : " unmapped")
               << (window.overrideRedirect ? " override-redirect" : "");
}

std::ostream& operator<<(std::ostream& out, const Rgb& colour)
{
    return out << "(" << int(colour.red) << "," << int(colour.green) << "," << int(colour.blue)
               << ")";
}

// Counts pixels that differ in any way, with no tolerance. Images of different sizes throw,
// because their pixel indexes would not line up.
int Image::CountDifferences(const Image& other) const
{
    if (width != other.width || height != other.height)
        throw std::invalid_argument("images of different sizes");
    int count = 0;
    for (size_t i = 0; i < pixels.size(); ++i)
        count += pixels[i] != other.pixels[i];
    return count;
}

// The right and bottom edges are exclusive, and the area is clipped to the image, so one wholly
// outside gives 0. All three channels must be below the limit: with a limit of 100, (99,99,99)
// counts and (0,0,100) does not.
int Image::CountDarker(int left, int top, int right, int bottom, int limit) const
{
    int count = 0;
    for (int y = std::max(top, 0); y < std::min(bottom, height); ++y)
        for (int x = std::max(left, 0); x < std::min(right, width); ++x)
        {
            const Rgb pixel = At(x, y);
            count += pixel.red < limit && pixel.green < limit && pixel.blue < limit;
        }
    return count;
}

// The result includes unmapped and helper windows of the process, so callers filter it by what
// Info reports.
std::vector<WindowId> Desktop::WindowsOf(pid_t pid) const
{
    return Search({"--all", "--pid", std::to_string(pid)});
}

// Gives nothing when xwininfo fails, as it does for a window destroyed since its id was found.
std::optional<WindowInfo> Desktop::Info(WindowId window) const
{
    const CommandResult result = session.Run({"xwininfo", "-id", Hex(window)});
    if (!result.Succeeded())
        return std::nullopt;
    const std::string& text = result.out;
    WindowInfo info;
    info.id = window;
    // The title stands in quotes on the line with the window id. Taking the outermost quotes keeps
    // any inside the title, and a window without a title leaves the name empty.
    const std::string firstLine = text.substr(0, text.find('\n', text.find("Window id:")));
    const size_t open = firstLine.find('"');
    const size_t close = firstLine.rfind('"');
    if (open != std::string::npos && close > open)
        info.name = firstLine.substr(open + 1, close - open - 1);
    // xwininfo reports screen pixels. Dividing by the scale gives the units that Grab and the
    // mouse methods take, so these values can be passed straight to them.
    const int scale = session.Scale();
    info.x = Field(text, "Absolute upper-left X:") / scale;
    info.y = Field(text, "Absolute upper-left Y:") / scale;
    info.width = Field(text, "Width:") / scale;
    info.height = Field(text, "Height:") / scale;
    info.viewable = text.find("Map State: IsViewable") != std::string::npos;
    info.overrideRedirect = text.find("Override Redirect State: yes") != std::string::npos;
    return info;
}

// Understands two forms of xprop output: values after " = ", and window ids after "# ". A property
// that is not set prints neither and gives an empty list. Only the first line is read, split at
// commas and stripped of leading spaces and enclosing quotes.
std::vector<std::string> Desktop::Property(WindowId window, const std::string& name) const
{
    const std::string out = session.Run({"xprop", "-id", Hex(window), name}).out;
    std::vector<std::string> values;
    size_t start = out.find(" = ");
    if (start != std::string::npos)
        start += 3;
    else if ((start = out.find("# ")) != std::string::npos)
        start += 2;
    else
        return values;
    std::istringstream in(out.substr(start, out.find('\n', start) - start));
    std::string value;
    while (std::getline(in, value, ','))
    {
        value.erase(0, value.find_first_not_of(' '));
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        values.push_back(value);
    }
    return values;
}

std::vector<std::string> Desktop::NetWmState(WindowId window) const
{
    return Property(window, "_NET_WM_STATE");
}

// The property is a list, as a window may name several types in order of preference, so every
// entry is compared.
bool Desktop::HasType(WindowId window, const std::string& type) const
{
    const std::vector<std::string> types = Property(window, "_NET_WM_WINDOW_TYPE");
    return std::find(types.begin(), types.end(), type) != types.end();
}

std::vector<WindowInfo> Desktop::NoteWindows(pid_t pid) const
{
    std::vector<WindowInfo> notes;
    for (const WindowId window : WindowsOf(pid))
    {
        const std::optional<WindowInfo> info = Info(window);
        // The tray icon is an embedded (XEmbed) window of the same process.
        if (info && info->viewable && !info->overrideRedirect && info->name == "Norvale" &&
            Property(window, "_XEMBED_INFO").empty())
            notes.push_back(*info);
    }
    // Window ids grow with creation, so this is the order the notes were made in.
    std::sort(notes.begin(), notes.end(),
              [](const WindowInfo& a, const WindowInfo& b) { return a.id < b.id; });
    return notes;
}

// Waits for exactly this count, not at least it. The outcome of the wait is dropped and the last
// list returned, so after a timeout the caller sees which notes were really there.
std::vector<WindowInfo> Desktop::WaitForNotes(pid_t pid, size_t count,
                                              std::chrono::milliseconds timeout) const
{
    std::vector<WindowInfo> notes;
    WaitUntil([&] { return (notes = NoteWindows(pid)).size() == count; }, timeout);
    return notes;
}

std::vector<WindowInfo> Desktop::DialogWindows(pid_t pid) const
{
    std::vector<WindowInfo> dialogs;
    for (const WindowId window : WindowsOf(pid))
    {
        const std::optional<WindowInfo> info = Info(window);
        if (info && info->viewable && HasType(window, "_NET_WM_WINDOW_TYPE_DIALOG"))
            dialogs.push_back(*info);
    }
    return dialogs;
}

std::optional<WindowInfo> Desktop::PopupMenu(pid_t pid) const
{
    const std::vector<WindowInfo> menus = PopupMenus(pid);
    if (menus.empty())
        return std::nullopt;
    return menus.front();
}

// Menus bypass the window manager, hence the test for override-redirect. The type then separates
// them from other such windows, for example tooltips.
std::vector<WindowInfo> Desktop::PopupMenus(pid_t pid) const
{
    std::vector<WindowInfo> menus;
    for (const WindowId window : WindowsOf(pid))
    {
        const std::optional<WindowInfo> info = Info(window);
        if (info && info->viewable && info->overrideRedirect &&
            (HasType(window, "_NET_WM_WINDOW_TYPE_POPUP_MENU") ||
             HasType(window, "_NET_WM_WINDOW_TYPE_DROPDOWN_MENU")))
            menus.push_back(*info);
    }
    return menus;
}

// The anchored pattern narrows the search, and the exact comparison afterwards decides. It also
// covers a title that changed between the two commands.
std::optional<WindowInfo> Desktop::FindWindowByTitle(const std::string& title) const
{
    const std::vector<WindowId> windows =
        Search({"--onlyvisible", "--name", "^" + EscapeRegex(title) + "$"});
    for (const WindowId window : windows)
        if (const std::optional<WindowInfo> info = Info(window); info && info->name == title)
            return info;
    return std::nullopt;
}

void Desktop::SyncWithWindowManager() const
{
    const CommandResult result = session.Run({NORVALE_E2E_WINDOW_MANAGER_SYNC});
    if (!result.Succeeded())
        throw std::runtime_error("no answer from the window manager: " + result.err);
}

// The window manager keeps this list from bottom to top, so the last id is the topmost window.
// Without the property the result is empty.
std::vector<WindowId> Desktop::StackingOrder() const
{
    const std::string out = session.Run({"xprop", "-root", "_NET_CLIENT_LIST_STACKING"}).out;
    std::vector<WindowId> windows;
    const size_t start = out.find("# ");
    if (start == std::string::npos)
        return windows;
    std::istringstream in(out.substr(start + 2));
    std::string id;
    while (std::getline(in, id, ','))
        windows.push_back(std::stoul(id, nullptr, 16));
    return windows;
}

// Returns 0, which is no valid window id, when xdotool finds no active window.
WindowId Desktop::ActiveWindow() const
{
    const CommandResult result = session.Run({"xdotool", "getactivewindow"});
    return result.Succeeded() ? std::stoul(result.out) : 0;
}

// Activation is a request that the window manager may carry out later or refuse. The command's own
// result is therefore ignored, and only the active window, polled for up to 5 seconds, decides.
bool Desktop::Activate(WindowId window) const
{
    session.Run({"xdotool", "windowactivate", std::to_string(window)});
    return WaitUntil([&] { return ActiveWindow() == window; }, 5s);
}

// Returns 0 both when the lookup fails and when the parent is the root window, so a nonzero result
// means that another window, such as a window manager's frame, encloses this one.
WindowId Desktop::Parent(WindowId window) const
{
    const CommandResult result = session.Run({"xwininfo", "-children", "-id", Hex(window)});
    const std::string label = "Parent window id: ";
    const size_t at = result.out.find(label);
    if (!result.Succeeded() || at == std::string::npos)
        return 0;
    const WindowId parent = std::stoul(result.out.substr(at + label.size()), nullptr, 16);
    const std::string rootLabel = "Root window id: ";
    const size_t rootAt = result.out.find(rootLabel);
    if (rootAt != std::string::npos &&
        std::stoul(result.out.substr(rootAt + rootLabel.size()), nullptr, 16) == parent)
        return 0;
    return parent;
}

// An unmapped window counts as gone as well, since a program may hide a window without destroying
// it.
bool Desktop::IsGone(WindowId window) const
{
    const std::optional<WindowInfo> info = Info(window);
    return !info || !info->viewable;
}

void Desktop::Resize(WindowId window, int width, int height) const
{
    Xdotool({"windowsize", std::to_string(window), OnScreen(width), OnScreen(height)});
}

// Turns a caller's coordinate into screen pixels: 30 at scale 2 becomes "60". This is the reverse
// of the division in Info.
std::string Desktop::OnScreen(int coordinate) const
{
    return std::to_string(coordinate * session.Scale());
}

void Desktop::MoveMouse(int x, int y) const
{
    Xdotool({"mousemove", OnScreen(x), OnScreen(y)});
}

// The key stays down across later calls until KeyUp names it, so it can modify clicks made in
// between.
void Desktop::KeyDown(const std::string& key) const
{
    Xdotool({"keydown", key});
}

void Desktop::KeyUp(const std::string& key) const
{
    Xdotool({"keyup", key});
}

// Presses at the pointer's current position and holds the button. A drag is this call, then
// MoveMouse, then MouseUp.
void Desktop::MouseDown(int button) const
{
    Xdotool({"mousedown", std::to_string(button)});
}

void Desktop::MouseUp(int button) const
{
    Xdotool({"mouseup", std::to_string(button)});
}

// One xdotool command moves and clicks, so no other command of the harness can come between the
// two.
void Desktop::Click(int x, int y, int button) const
{
    Xdotool({"mousemove", OnScreen(x), OnScreen(y), "click", std::to_string(button)});
}

// The clicks are 100 ms apart, close enough to be taken as a pair under usual double-click times.
void Desktop::DoubleClick(int x, int y) const
{
    Xdotool({"mousemove", OnScreen(x), OnScreen(y), "click", "--repeat", "2", "--delay", "100",
             "1"});
}

// The "--" ends the options, so a text that begins with a dash is typed and not read as an option.
void Desktop::TypeText(const std::string& text) const
{
    Xdotool({"type", "--delay", "30", "--", text});
}

// Each entry is one key or a combination such as "ctrl+a"; they are pressed one after another, not
// together.
void Desktop::PressKeys(const std::vector<std::string>& keys) const
{
    std::vector<std::string> arguments = {"key", "--delay", "60"};
    arguments.insert(arguments.end(), keys.begin(), keys.end());
    Xdotool(arguments);
}

// Crops from the root window, so whatever covers the area is in the picture. At scale 2, an area
// of 100x50 at 10,20 is cropped as "200x100+20+40" and reduced to 100x50 again. The depth of 8
// matters, as ParsePpm accepts only a maximum of 255.
Image Desktop::Grab(int x, int y, int width, int height) const
{
    const int scale = session.Scale();
    const std::string crop = std::to_string(width * scale) + "x" + std::to_string(height * scale) +
                             "+" + OnScreen(x) + "+" + OnScreen(y);
    const CommandResult result = session.Run(
        {"import", "-silent", "-window", "root", "-crop", crop, "+repage", "-depth", "8", "ppm:-"});
    if (!result.Succeeded())
        throw std::runtime_error("import failed: " + result.err);
    return Reduced(ParsePpm(result.out), scale);
}

Image Desktop::Grab(const WindowInfo& window) const
{
    return Grab(window.x, window.y, window.width, window.height);
}

// Repeats the grab until two pictures 100 ms apart are equal. After 20 rounds it returns the last
// one without an error, so a blinking caret or animation cannot hang the caller. The area is fixed
// by the given info and does not follow a window that moves.
Image Desktop::GrabSettled(const WindowInfo& window) const
{
    Image previous = Grab(window);
    for (int i = 0; i < 20; ++i)
    {
        std::this_thread::sleep_for(100ms);
        Image current = Grab(window);
        if (current.pixels == previous.pixels)
            return current;
        previous = std::move(current);
    }
    return previous;
}

// Saves the whole screen in its real pixels, without the reduction that Grab applies.
void Desktop::Screenshot(const std::string& path) const
{
    const CommandResult result = session.Run({"import", "-silent", "-window", "root", path});
    if (!result.Succeeded())
        throw std::runtime_error("import failed: " + result.err);
}

// The time limit matters because xclip waits for the clipboard's owner to answer, and a stuck
// owner would block it. No clipboard text gives nothing, which differs from an empty text.
std::optional<std::string> Desktop::ClipboardText() const
{
    const CommandResult result = session.Run({"xclip", "-o", "-selection", "clipboard"}, 5s);
    if (!result.Succeeded())
        return std::nullopt;
    return result.out;
}

std::vector<std::string> Desktop::ClipboardTargets() const
{
    return Lines(session.Run({"xclip", "-o", "-selection", "clipboard", "-t", "TARGETS"}, 5s).out);
}

// Returns an empty list only for a search that completed and matched nothing; if no attempt
// completes within the wait, it throws.
std::vector<WindowId> Desktop::Search(const std::vector<std::string>& arguments) const
{
    std::vector<std::string> argv = {"xdotool", "search"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    // xdotool ends at the first X error without printing what it found so far, so a window
    // destroyed while it walks the tree (a box closing, a tooltip going) makes a search that
    // matched look like one that found nothing. That happens often on a busy machine. Only a
    // walk that met no error answers; nothing matched when it exits with 1 and says nothing.
    CommandResult result;
    const bool walked = WaitUntil(
        [&]
        {
            // The result outlives the lambda, so the attempt that ends the wait is the one parsed
            // below, and after a timeout the last error text is at hand for the message.
            result = session.Run(argv);
            return result.Succeeded() ||
                   (!result.timedOut && result.exit == ExitedWith(1) && result.err.empty());
        });
    if (!walked)
        throw std::runtime_error("xdotool search never walked the windows without an error: " +
                                 result.err);
    return ParseWindowIds(result.out);
}

// Turns any failed input command into an exception, so a lost click or key does not surface later
// as a puzzling wrong state. The arguments must not be empty, as the message uses the first one.
void Desktop::Xdotool(const std::vector<std::string>& arguments) const
{
    std::vector<std::string> argv = {"xdotool"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    const CommandResult result = session.Run(argv);
    if (!result.Succeeded())
        throw std::runtime_error("xdotool " + arguments.front() + " failed: " + result.err);
}
