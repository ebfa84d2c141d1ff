#include "E2eTest.h"
#include "NotePopup.h"

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <sstream>
#include <thread>

namespace
{
using namespace std::chrono_literals;
namespace fs = std::filesystem;

// A spot of the bare desktop, away from every note of these tests: a click there takes the
// focus from the active note.
constexpr int desktopX = 5;
constexpr int desktopY = 5;

// Screenshots are copied here as well, since a session's folder goes with a passing test.
const char* const shotsDir = "/tmp/e2e-chrome-shots";

const Rgb defaultNote{255, 255, 192};
const Rgb defaultTitle{230, 230, 167};
const Rgb white{255, 255, 255};

struct Rect
{
    int x;
    int y;
    int width;
    int height;
};

struct Swatch
{
    Point centre;
    Rgb note;
    Rgb title;
};

const Swatch swatches[] = {
    {{16, 12}, {255, 255, 192}, {230, 230, 167}}, {{44, 12}, {255, 224, 192}, {230, 199, 167}},
    {{72, 12}, {255, 192, 192}, {230, 167, 167}}, {{16, 32}, {192, 255, 255}, {167, 230, 230}},
    {{44, 32}, {192, 192, 255}, {167, 167, 230}}, {{72, 32}, {255, 192, 255}, {230, 167, 230}},
    {{16, 52}, {135, 206, 235}, {110, 181, 210}}, {{44, 52}, {192, 255, 192}, {167, 230, 167}},
    {{72, 52}, {255, 255, 255}, {230, 230, 230}},
};

// The colours of the two title-strip icons besides the strip's own, and how many pixels the
// cross covers.
const std::vector<Rgb> menuIconColours = {{105, 105, 105}, {132, 132, 0},   {255, 255, 0},
                                          {132, 132, 132}, {198, 198, 198}, {255, 255, 255}};
const Rgb darkRedCross{132, 0, 0};
const Rgb brightRedCross{255, 0, 0};
const Rgb hoverFrame{128, 128, 128};
// Text ink: darker in every channel than this. The popup's colour has 167 in its weakest
// channel; at scale 2 thin strokes average out lighter than at scale 1.
constexpr int ink = 150;
constexpr int crossPixels = 76;

bool Contains(const std::vector<std::string>& values, const std::string& value)
{
    return std::find(values.begin(), values.end(), value) != values.end();
}

std::string Geometry(const WindowInfo& window)
{
    std::ostringstream text;
    text << window.x << "," << window.y << "," << window.width << "," << window.height;
    return text.str();
}

std::string ColourText(const Rgb& colour)
{
    return std::to_string(colour.red) + "," + std::to_string(colour.green) + "," +
           std::to_string(colour.blue);
}

/// How many pixels of the rectangle have none of the colours.
int CountOthers(const Image& image, const Rect& rect, const std::vector<Rgb>& colours)
{
    int count = 0;
    for (int y = rect.y; y < rect.y + rect.height; ++y)
        for (int x = rect.x; x < rect.x + rect.width; ++x)
            count += std::find(colours.begin(), colours.end(), image.At(x, y)) == colours.end();
    return count;
}

int Count(const Image& image, const Rect& rect, const Rgb& colour)
{
    return rect.width * rect.height - CountOthers(image, rect, {colour});
}

/// How many pixels of the rectangle's outermost ring are not `colour`.
int CountRingOthers(const Image& image, const Rect& rect, const Rgb& colour)
{
    const int right = rect.x + rect.width - 1;
    const int bottom = rect.y + rect.height - 1;
    return CountOthers(image, {rect.x, rect.y, rect.width, 1}, {colour}) +
           CountOthers(image, {rect.x, bottom, rect.width, 1}, {colour}) +
           CountOthers(image, {rect.x, rect.y + 1, 1, rect.height - 2}, {colour}) +
           CountOthers(image, {right, rect.y + 1, 1, rect.height - 2}, {colour});
}

Rect Inside(const Rect& rect)
{
    return {rect.x + 1, rect.y + 1, rect.width - 2, rect.height - 2};
}

/// How many pixels of the rectangle are lighter than `colour` in some channel: text drawn in
/// black over that colour, smoothed or not, has none.
int CountLighter(const Image& image, const Rect& rect, const Rgb& colour)
{
    int count = 0;
    for (int y = rect.y; y < rect.y + rect.height; ++y)
        for (int x = rect.x; x < rect.x + rect.width; ++x)
        {
            const Rgb pixel = image.At(x, y);
            count +=
                pixel.red > colour.red || pixel.green > colour.green || pixel.blue > colour.blue;
        }
    return count;
}

/// The regions of an empty, inactive note whose pixels are not all as they should be, with
/// the count of wrong pixels in each; empty when the note looks right. `crossColours` are the
/// colours the delete button may show besides the strip's.
std::string WrongNotePixels(const Image& note, const Rgb& noteColour, const Rgb& titleColour,
                            std::vector<Rgb> crossColours)
{
    const int w = note.width;
    const int h = note.height;
    std::vector<Rgb> menuColours = menuIconColours;
    menuColours.push_back(titleColour);
    crossColours.push_back(titleColour);
    const struct
    {
        const char* name;
        Rect rect;
        std::vector<Rgb> colours;
    } regions[] = {
        {"top margin", {0, 0, w, 5}, {noteColour}},
        {"left margin", {0, 5, 5, h - 5}, {noteColour}},
        {"right margin", {w - 5, 5, 5, h - 26}, {noteColour}},
        {"bottom margin", {5, h - 5, w - 26, 5}, {noteColour}},
        {"row between strip and text", {5, 21, w - 10, 1}, {noteColour}},
        {"right grip", {w - 5, h - 21, 5, 21}, {titleColour}},
        {"bottom grip", {w - 21, h - 5, 21, 5}, {titleColour}},
        {"strip between the icons", {21, 5, w - 42, 16}, {titleColour}},
        {"note icon", {5, 5, 16, 16}, menuColours},
        {"cross", {w - 21, 5, 16, 16}, crossColours},
        {"text area", {5, 22, w - 10, h - 27}, {noteColour}},
    };
    std::string wrong;
    for (const auto& region : regions)
        if (const int count = CountOthers(note, region.rect, region.colours); count > 0)
            wrong += std::string(region.name) + ": " + std::to_string(count) + "; ";
    return wrong;
}

/// Whether typed text stands on more than one line of the note: the dark ink of its text area,
/// above where a horizontal scroll bar goes, is taller than one line of the 10-point font.
bool ShowsSeveralLines(const Image& note)
{
    int top = -1;
    int bottom = -1;
    for (int y = 22; y < note.height - 20; ++y)
        if (note.CountDarker(5, y, note.width - 5, y + 1, 100) > 0)
        {
            top = top < 0 ? y : top;
            bottom = y;
        }
    return top >= 0 && bottom - top + 1 > 20;
}

class NoteChromeTest : public E2eTest
{
protected:
    /// Starts Norvale and makes a note by double-clicking the tray icon.
    WindowInfo NewNote()
    {
        NorvaleProcess& norvale = StartNorvaleInTray();
        pid = norvale.Pid();
        return NewNoteFromTray(norvale);
    }

    /// The note as it stands now.
    WindowInfo Current(const WindowInfo& note) const
    {
        const std::optional<WindowInfo> now = desktop.Info(note.id);
        if (!now)
            throw std::runtime_error("the note's window is gone");
        return *now;
    }

    /// Waits until the note stands at (x, y) with the size w x h.
    bool WaitForRect(const WindowInfo& note, int x, int y, int w, int h) const
    {
        return WaitUntil(
            [&]
            {
                const std::optional<WindowInfo> now = desktop.Info(note.id);
                return now && now->x == x && now->y == y && now->width == w && now->height == h;
            },
            5s);
    }

    /// Presses the left button at (x, y), moves the pointer through the offsets from there and
    /// releases it at the last one.
    void Drag(int x, int y, const std::vector<Point>& offsets) const
    {
        desktop.MoveMouse(x, y);
        desktop.MouseDown();
        for (const Point& offset : offsets)
        {
            desktop.MoveMouse(x + offset.x, y + offset.y);
            std::this_thread::sleep_for(30ms);
        }
        desktop.MouseUp();
    }

    /// A press and release on the note's title strip, which saves.
    void PressStrip(const WindowInfo& note) const { Drag(note.x + 60, note.y + 10, {}); }

    /// Expects that exactly `expected` saves came before a later sign on the same channel: the
    /// note dragged by its strip one pixel right and back, two saves. The first holds a place
    /// that no save before it held, so once the file shows it and then the place it came back
    /// to, every save before the sign has been counted. Returns the count after the sign.
    int ExpectSavesBeforeASign(SaveCounter& saves, int expected, const WindowInfo& note) const
    {
        const WindowInfo at = Current(note);
        const std::string home = Geometry(at);
        WindowInfo moved = at;
        ++moved.x;
        const std::string aside = Geometry(moved);
        const auto stored = [&](const std::string& place)
        { return WaitUntil([&] { return StoredOnlyNote().geometry == place; }, 10s); };
        // The middle of the strip, between its buttons on a note of the smallest size too.
        Drag(at.x + at.width / 2, at.y + 10, {{1, 0}});
        EXPECT_TRUE(stored(aside)) << "the sign's first save";
        Drag(moved.x + at.width / 2, at.y + 10, {{-1, 0}});
        EXPECT_TRUE(stored(home)) << "the sign's second save";
        EXPECT_EQ(saves.Count(), expected + 2) << "saves before the sign: " << saves.Count() - 2;
        return saves.Count();
    }

    /// Makes the note active and then deactivates it with a click on the desktop.
    void LeaveNote(const WindowInfo& note) const
    {
        FocusNoteText(note);
        desktop.Click(desktopX, desktopY);
        if (!WaitUntil([&] { return desktop.ActiveWindow() != note.id; }, 5s))
            throw std::runtime_error("a click on the desktop left the note active");
    }

    /// The options popups of the process.
    NotePopup Popups() const { return NotePopup(desktop, pid); }

    bool IsAbove(const WindowInfo& note) const
    {
        return Contains(desktop.NetWmState(note.id), "_NET_WM_STATE_ABOVE");
    }

    /// The only stored note; fails the test when the file does not hold exactly one.
    NoteRecord StoredOnlyNote() const
    {
        const std::optional<DataFileContent> data = dataFile.Parse();
        if (!data || data->notes.size() != 1)
            throw std::runtime_error("the data file does not hold one note");
        return data->notes[0];
    }

    /// Waits until the inactive note shows every pixel in its colour (see WrongNotePixels) and
    /// returns what is wrong with it then: "" once it looks right, or what it got wrong last when
    /// it does not within 5 s. A repaint can come late on a busy machine, and two grabs in a row
    /// may agree while it is still to come, so this waits for the look itself.
    std::string WaitForNoteLook(const WindowInfo& note, const Rgb& noteColour,
                                const Rgb& titleColour, const std::vector<Rgb>& crossColours) const
    {
        std::string wrong;
        WaitUntil(
            [&]
            {
                wrong = WrongNotePixels(desktop.Grab(note), noteColour, titleColour, crossColours);
                return wrong.empty();
            },
            5s);
        return wrong;
    }

    /// Saves a screenshot in the session's folder and a copy in the screenshots folder.
    void Shot(const std::string& name) const
    {
        const std::string path = Screenshot(name);
        fs::create_directories(shotsDir);
        fs::copy_file(path, fs::path(shotsDir) / (name + ".png"),
                      fs::copy_options::overwrite_existing);
    }

    pid_t pid = -1;
};

TEST_F(NoteChromeTest, StripDragMovesTheNoteUnderThePointerAndTheReleaseSavesOnce)
{
    const WindowInfo note = NewNote();
    SaveCounter saves(dataFile);
    const struct
    {
        const char* name;
        std::vector<Point> offsets; ///< from the press point; the note moves by the same
    } cases[] = {
        // The second and third points lie far outside the note.
        {"drag", {{20, 5}, {400, -300}, {-500, 350}, {150, 80}}},
        {"press and release", {}},
    };
    for (const auto& drag : cases)
    {
        SCOPED_TRACE(drag.name);
        const WindowInfo start = Current(note);
        const int pressX = start.x + 60;
        const int pressY = start.y + 10;
        const int savesBefore = saves.Count();
        desktop.MoveMouse(pressX, pressY);
        desktop.MouseDown();
        Point moved{0, 0};
        for (const Point& offset : drag.offsets)
        {
            desktop.MoveMouse(pressX + offset.x, pressY + offset.y);
            EXPECT_TRUE(WaitForRect(note, start.x + offset.x, start.y + offset.y, start.width,
                                    start.height))
                << "pointer at offset " << offset.x << "," << offset.y << "; note "
                << Current(note);
            moved = offset;
        }
        EXPECT_EQ(saves.Count(), savesBefore) << "moving saves nothing";
        desktop.MouseUp();

        EXPECT_EQ(saves.WaitForSaves(savesBefore + 1), savesBefore + 1);
        const WindowInfo end = Current(note);
        EXPECT_EQ(end.x, start.x + moved.x);
        EXPECT_EQ(end.y, start.y + moved.y);
        EXPECT_EQ(StoredOnlyNote().geometry, Geometry(end));
        ExpectSavesBeforeASign(saves, savesBefore + 1, note);
    }
}

TEST_F(NoteChromeTest, GripsResizeByThePointersMoveDownToTheMinimumAndSaveOnLeaving)
{
    const WindowInfo note = NewNote();
    SaveCounter saves(dataFile);
    const struct
    {
        const char* name;
        Point fromCorner; ///< the press point, back from the note's bottom-right corner
    } grips[] = {
        {"right grip", {2, 10}},
        {"bottom grip", {10, 2}},
    };
    for (const auto& grip : grips)
    {
        SCOPED_TRACE(grip.name);
        const WindowInfo start = Current(note);
        const int pressX = start.x + start.width - grip.fromCorner.x;
        const int pressY = start.y + start.height - grip.fromCorner.y;
        const int savesBefore = saves.Count();

        Drag(pressX, pressY, {{20, 10}, {45, 30}, {60, 40}});

        EXPECT_TRUE(WaitForRect(note, start.x, start.y, start.width + 60, start.height + 40))
            << Current(note);
        EXPECT_EQ(saves.Count(), savesBefore) << "the release saves nothing";
        desktop.Click(desktopX, desktopY);
        EXPECT_EQ(saves.WaitForSaves(savesBefore + 1), savesBefore + 1)
            << "leaving the resized note saves";
        EXPECT_EQ(StoredOnlyNote().geometry, Geometry(Current(note)));
        const int afterSign = ExpectSavesBeforeASign(saves, savesBefore + 1, note);

        // Far up and left, in 10-pixel steps: the height stops first while the width still
        // follows, then the width stops. Motion events may be merged, so each dimension ends
        // within two steps of its minimum.
        const WindowInfo large = Current(note);
        std::vector<Point> upLeft;
        for (int step = 10; step <= large.width + 50; step += 10)
            upLeft.push_back({-step, -step});
        Drag(large.x + large.width - grip.fromCorner.x, large.y + large.height - grip.fromCorner.y,
             upLeft);
        WindowInfo small = Current(note);
        WaitUntil([&] { return (small = Current(note)).width < 100 && small.height < 65; });
        EXPECT_GE(small.width, 80);
        EXPECT_LT(small.width, 100);
        EXPECT_GE(small.height, 45);
        EXPECT_LT(small.height, 65);
        EXPECT_EQ(small.x, large.x);
        EXPECT_EQ(small.y, large.y);
        desktop.Click(desktopX, desktopY);
        EXPECT_EQ(saves.WaitForSaves(afterSign + 1), afterSign + 1);
        ExpectSavesBeforeASign(saves, afterSign + 1, note);
    }
}

TEST_F(NoteChromeTest, CrossAsksFirstAndOnlyOkDeletesTheNote)
{
    const WindowInfo note = NewNote();
    SaveCounter saves(dataFile);
    PressStrip(note);
    ASSERT_EQ(saves.WaitForSaves(1), 1);
    const struct
    {
        const char* key;
        bool deletes;
    } answers[] = {{"Escape", false}, {"Return", true}};
    for (const auto& answer : answers)
    {
        SCOPED_TRACE(answer.key);
        const std::optional<std::string> before = dataFile.Read();
        desktop.Click(note.x + note.width - 13, note.y + 13);
        std::vector<WindowInfo> dialogs;
        ASSERT_TRUE(WaitUntil([&] { return !(dialogs = desktop.DialogWindows(pid)).empty(); }));
        EXPECT_EQ(dialogs.size(), 1u);
        EXPECT_EQ(dialogs[0].name, "Delete?");
        const std::vector<std::string> owner = desktop.Property(dialogs[0].id, "WM_TRANSIENT_FOR");
        ASSERT_EQ(owner.size(), 1u);
        EXPECT_EQ(std::stoul(owner[0], nullptr, 16), note.id) << "the note owns the question";

        ASSERT_TRUE(desktop.Activate(dialogs[0].id));
        desktop.PressKeys({answer.key});
        ASSERT_TRUE(WaitUntil([&] { return desktop.IsGone(dialogs[0].id); }));

        if (answer.deletes)
        {
            EXPECT_TRUE(WaitUntil([&] { return desktop.IsGone(note.id); }));
            ASSERT_TRUE(dataFile.WaitForChange(before));
            const std::optional<DataFileContent> data = dataFile.Parse();
            ASSERT_TRUE(data.has_value());
            EXPECT_TRUE(data->notes.empty());
        }
        else
        {
            Settle(pid);
            const WindowInfo kept = Current(note);
            EXPECT_TRUE(kept.viewable);
            EXPECT_EQ(Geometry(kept), Geometry(note));
            EXPECT_EQ(dataFile.Read(), before);
        }
    }
}

TEST_F(NoteChromeTest, AltF4AsksLikeTheCrossAndOnlyOkDeletesTheNote)
{
    const WindowInfo note = NewNote();
    TypeIntoNote(note, "kept");
    for (const auto& [key, deletes] : {std::pair{"Escape", false}, {"Return", true}})
    {
        SCOPED_TRACE(key);
        FocusNoteText(note);
        // The window manager's Close: openbox binds it to Alt+F4, as every desktop does.
        desktop.PressKeys({"alt+F4"});
        std::vector<WindowInfo> dialogs;
        ASSERT_TRUE(WaitUntil([&] { return !(dialogs = desktop.DialogWindows(pid)).empty(); }));
        EXPECT_EQ(dialogs[0].name, "Delete?");
        ASSERT_TRUE(desktop.Activate(dialogs[0].id));
        desktop.PressKeys({key});
        ASSERT_TRUE(WaitUntil([&] { return desktop.IsGone(dialogs[0].id); }));
        if (deletes)
        {
            EXPECT_TRUE(WaitUntil([&] { return desktop.IsGone(note.id); }));
            EXPECT_TRUE(
                WaitUntil([&] { return dataFile.Parse() && dataFile.Parse()->notes.empty(); }));
        }
        else
        {
            // Cancel gives the keyboard back to the note, and its text is still there.
            EXPECT_TRUE(WaitUntil([&] { return desktop.ActiveWindow() == note.id; }, 5s));
            EXPECT_EQ(CopyNoteText(note), "kept");
        }
    }
}

TEST_F(NoteChromeTest, PopupOpensAtTheReleasePointAndASwatchRecoloursTheNoteButAClickOutsideNot)
{
    const WindowInfo note = NewNote();
    SaveCounter saves(dataFile);

    const WindowInfo popup = Popups().Open(note);
    EXPECT_EQ(popup.x, note.x + 12);
    EXPECT_EQ(popup.y, note.y + 12);
    EXPECT_TRUE(Contains(desktop.NetWmState(popup.id), "_NET_WM_STATE_ABOVE"));
    EXPECT_EQ(desktop.GrabSettled(popup).At(85, 30), defaultTitle) << "in the title colour";

    const Swatch& blue = swatches[6];
    Popups().Choose(popup, blue.centre);
    const Image recoloured = desktop.GrabSettled(note);
    EXPECT_EQ(recoloured.At(2, note.height / 2), blue.note);
    EXPECT_EQ(recoloured.At(note.width / 2, note.height - 20), blue.note) << "the text area";
    EXPECT_EQ(recoloured.At(note.width / 2, 11), blue.title) << "the strip";
    EXPECT_EQ(recoloured.At(note.width - 2, note.height - 2), blue.title) << "the grip";

    LeaveNote(note);
    ASSERT_EQ(saves.WaitForSaves(1), 1);
    NoteRecord stored = StoredOnlyNote();
    EXPECT_EQ(stored.noteColour, ColourText(blue.note));
    EXPECT_EQ(stored.titleColour, ColourText(blue.title));

    // A click outside closes the popup and changes nothing.
    const std::optional<std::string> before = dataFile.Read();
    const WindowInfo again = Popups().Open(note);
    desktop.Click(desktopX, desktopY);
    EXPECT_TRUE(WaitUntil([&] { return desktop.IsGone(again.id); }));
    LeaveNote(note);
    ExpectSavesBeforeASign(saves, 1, note);
    EXPECT_EQ(dataFile.Read(), before) << "the sign puts the note back where it stood";
    const Image unchanged = desktop.GrabSettled(note);
    EXPECT_EQ(unchanged.At(2, note.height / 2), blue.note);
    EXPECT_EQ(unchanged.At(note.width / 2, 11), blue.title);
}

TEST_F(NoteChromeTest, OnTopAndWordWrapToggleAndReachTheFile)
{
    const WindowInfo note = NewNote();
    SaveCounter saves(dataFile);

    for (const bool above : {true, false})
    {
        SCOPED_TRACE(above ? "On Top set" : "On Top cleared");
        Popups().Choose(Popups().Open(note), NotePopup::onTopBox);
        EXPECT_TRUE(WaitUntil([&] { return IsAbove(note) == above; }, 5s));
        const int savesBefore = saves.Count();
        LeaveNote(note);
        EXPECT_EQ(saves.WaitForSaves(savesBefore + 1), savesBefore + 1);
        EXPECT_EQ(StoredOnlyNote().onTop, above ? "1" : "0");
    }

    const std::string line =
        "a long line of words that is far wider than the note it is typed into";
    TypeIntoNote(note, line);
    EXPECT_TRUE(ShowsSeveralLines(desktop.GrabSettled(note)));
    for (const bool wrap : {false, true})
    {
        SCOPED_TRACE(wrap ? "Word Wrap set" : "Word Wrap cleared");
        Popups().Choose(Popups().Open(note), NotePopup::wordWrapBox);
        EXPECT_EQ(ShowsSeveralLines(desktop.GrabSettled(note)), wrap);
        EXPECT_EQ(CopyNoteText(note), line);
        // The switch itself saves nothing; the next save writes it.
        const int savesBefore = saves.Count();
        PressStrip(note);
        EXPECT_EQ(saves.WaitForSaves(savesBefore + 1), savesBefore + 1);
        const NoteRecord stored = StoredOnlyNote();
        EXPECT_EQ(stored.wordWrap, wrap ? "1" : "0");
        EXPECT_EQ(stored.text, line);
    }
}

TEST_F(NoteChromeTest, SetFontOpensTheFontDialogOwnedByTheNoteAndEscapeChangesNothing)
{
    const WindowInfo note = NewNote();
    SaveCounter saves(dataFile);
    PressStrip(note);
    ASSERT_EQ(saves.WaitForSaves(1), 1);
    const NoteRecord before = StoredOnlyNote();

    const WindowInfo popup = Popups().Open(note);
    desktop.Click(popup.x + NotePopup::setFontButton.x, popup.y + NotePopup::setFontButton.y);
    std::optional<WindowInfo> dialog;
    ASSERT_TRUE(
        WaitUntil([&] { return (dialog = desktop.FindWindowByTitle("Choose font")).has_value(); }));
    const std::vector<std::string> owner = desktop.Property(dialog->id, "WM_TRANSIENT_FOR");
    ASSERT_EQ(owner.size(), 1u);
    EXPECT_EQ(std::stoul(owner[0], nullptr, 16), note.id);
    EXPECT_TRUE(WaitUntil([&] { return desktop.IsGone(popup.id); })) << "the popup closes";

    ASSERT_TRUE(desktop.Activate(dialog->id));
    desktop.PressKeys({"Escape"});
    ASSERT_TRUE(WaitUntil([&] { return desktop.IsGone(dialog->id); }));

    // A save now writes the font and the text colour the note has.
    PressStrip(note);
    ASSERT_EQ(saves.WaitForSaves(2), 2);
    const NoteRecord after = StoredOnlyNote();
    EXPECT_EQ(after.font, before.font);
    EXPECT_EQ(after.textColour, before.textColour);
}

TEST_F(NoteChromeTest, ScreenshotsShowTheChromeInEveryStateWithEveryPixelInItsColour)
{
    const WindowInfo note = NewNote();
    const Rect cross{note.width - 21, 5, 16, 16};

    desktop.Click(desktopX, desktopY);
    ASSERT_TRUE(WaitUntil([&] { return desktop.ActiveWindow() != note.id; }));
    EXPECT_EQ(WaitForNoteLook(note, defaultNote, defaultTitle, {darkRedCross}), "");
    EXPECT_EQ(Count(desktop.Grab(note), cross, darkRedCross), crossPixels);
    Shot("note-normal");

    desktop.MoveMouse(note.x + note.width - 13, note.y + 13);
    EXPECT_TRUE(WaitUntil([&] { return Count(desktop.Grab(note), cross, brightRedCross) > 0; }));
    EXPECT_EQ(WaitForNoteLook(note, defaultNote, defaultTitle, {brightRedCross, hoverFrame}), "");
    const Image hovered = desktop.Grab(note);
    EXPECT_EQ(Count(hovered, cross, brightRedCross), crossPixels);
    EXPECT_EQ(CountRingOthers(hovered, cross, hoverFrame), 0);
    Shot("note-cross-hovered");

    const WindowInfo popup = Popups().Open(note);
    const Image open = desktop.GrabSettled(popup);
    Shot("popup-open");
    const Rgb line{114, 114, 114};
    const Rgb swatchFrame{140, 140, 140};
    EXPECT_EQ(CountRingOthers(open, {0, 0, NotePopup::width, NotePopup::height}, line), 0);
    EXPECT_EQ(CountOthers(open, {0, 63, NotePopup::width, 1}, {line}), 0) << "the separator";
    for (const Swatch& swatch : swatches)
    {
        const Rect rect{swatch.centre.x - 12, swatch.centre.y - 8, 24, 16};
        EXPECT_EQ(CountRingOthers(open, rect, swatchFrame), 0) << swatch.note;
        EXPECT_EQ(CountOthers(open, Inside(rect), {swatch.note}), 0) << swatch.note;
    }
    // The popup's own background between and around its controls, the check boxes' bare
    // parts included.
    const Rect bare[] = {{1, 1, 86, 3},   {1, 60, 86, 3},  {1, 64, 86, 2},  {1, 64, 7, 50},
                         {80, 64, 7, 50}, {8, 94, 72, 2},  {1, 113, 86, 1}, {1, 4, 3, 56},
                         {28, 4, 4, 56},  {56, 4, 4, 56},  {84, 4, 3, 56},  {4, 20, 80, 4},
                         {4, 40, 80, 4},  {8, 66, 15, 1},  {19, 66, 4, 13}, {8, 78, 15, 1},
                         {8, 81, 15, 1},  {19, 81, 4, 13}, {8, 93, 15, 1}};
    for (const Rect& rect : bare)
        EXPECT_EQ(CountOthers(open, rect, {defaultTitle}), 0)
            << "at " << rect.x << "," << rect.y << " " << rect.width << "x" << rect.height;
    // The two tick boxes (Word Wrap ticked), their labels in dark text on the popup's colour,
    // and Set Font.
    for (const Rect& box : {Rect{8, 67, 11, 11}, Rect{8, 82, 11, 11}})
        EXPECT_EQ(CountRingOthers(open, box, swatchFrame), 0);
    EXPECT_EQ(CountOthers(open, Inside({8, 67, 11, 11}), {white}), 0) << "On Top is not ticked";
    EXPECT_GT(open.CountDarker(9, 83, 18, 92, ink), 0) << "Word Wrap is ticked";
    for (const Rect& label : {Rect{23, 66, 57, 13}, Rect{23, 81, 57, 13}})
    {
        EXPECT_GT(
            open.CountDarker(label.x, label.y, label.x + label.width, label.y + label.height, ink),
            10);
        EXPECT_EQ(CountLighter(open, label, defaultTitle), 0);
    }
    const Rect setFont{8, 96, 72, 17};
    EXPECT_EQ(CountRingOthers(open, setFont, swatchFrame), 0);
    EXPECT_GT(open.CountDarker(9, 97, 79, 112, ink), 10);
    EXPECT_EQ(CountLighter(open, Inside(setFont), defaultTitle), 0);
    desktop.Click(desktopX, desktopY);
    ASSERT_TRUE(WaitUntil([&] { return desktop.IsGone(popup.id); }));

    for (size_t i = 0; i < std::size(swatches); ++i)
    {
        const Swatch& swatch = swatches[i];
        SCOPED_TRACE("swatch " + std::to_string(i + 1));
        Popups().Choose(Popups().Open(note), swatch.centre);
        desktop.Click(desktopX, desktopY);
        ASSERT_TRUE(WaitUntil([&] { return desktop.ActiveWindow() != note.id; }));
        EXPECT_EQ(WaitForNoteLook(note, swatch.note, swatch.title, {darkRedCross}), "");
        Shot("note-swatch-" + std::to_string(i + 1));
    }
}
} // namespace

TEST_F(NoteChromeTest, WithoutWordWrapTheScrollBarShowsAtStartWithoutThePointerOverTheNote)
{
    const std::string line = "A line of text that runs well past the right edge of its note";
    NoteRecord unwrapped = PlainNote("100,100,200,100", line);
    unwrapped.wordWrap = "0";
    dataFile.Write(FormatDataFile(PlainData({unwrapped, PlainNote("400,100,200,100", line)})));
    desktop.MoveMouse(desktopX, desktopY);
    NorvaleProcess& norvale = StartNorvaleInTray();
    std::vector<WindowInfo> notes = desktop.WaitForNotes(norvale.Pid(), 2);
    ASSERT_EQ(notes.size(), 2u);
    std::sort(notes.begin(), notes.end(),
              [](const WindowInfo& a, const WindowInfo& b) { return a.x < b.x; });
    // The bottom 10 rows of the text area: a scroll bar there, or nothing but the note colour.
    const auto barPixels = [&](const WindowInfo& note)
    {
        const Image image = desktop.GrabSettled(note);
        return 10 * (note.width - 10) -
               Count(image, {5, note.height - 15, note.width - 10, 10}, defaultNote);
    };
    EXPECT_TRUE(WaitUntil([&] { return barPixels(notes[0]) > 5 * (notes[0].width - 10); }))
        << "no scroll bar below the unwrapped line";
    EXPECT_EQ(barPixels(notes[1]), 0) << "a wrapped note shows no scroll bar";
    Shot("unwrapped-scroll-bar");
}
