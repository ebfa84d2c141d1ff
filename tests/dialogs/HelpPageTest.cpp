/*
 * Compares the complete help page with a copy of its text held in the test, byte for byte. The
 * copy is a list of pieces that are joined without a separator and set against the UTF-8 form of
 * what HelpPageText() returns. No window is opened and no fixture is needed, as the page is
 * examined as a string. A change to the wording, the markup or the white space of the page
 * therefore has to be made here as well.
 */
#include "dialogs/HelpPage.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// The headings matter beyond this test: HelpBoxTest looks for several of them, such as "Saving a
// sticky note:" and "Word Wrap:", in the text of the displayed page, so renaming one of those
// means changing both tests. That test accepts the headings in any order; the order is settled
// here.
TEST(HelpPage, HoldsEveryPieceInOrderWithItsTabs)
{
    // The elements are std::string so that runs of tabs can stand between the literals. Tabs are
    // written as a count, 3 once and 4 twice, because they would be hard to see or count inside a
    // literal. The raw literals need no escapes, but a closing parenthesis directly followed by a
    // double quote would end one early, and a line break inside one would become part of the
    // expected text. Markup has to be copied exactly too: the heading of the global options has
    // its bold tag outside the font tag, the other headings inside.
    const std::string pieces[] =
        {
            R"(<html><body><font size='5'><b>Norvale Help</b></font>)",
            R"(<br><br>)",
            std::string(3, '\t'),
            R"(<font color='#800000' size='5'><b>Creating a new sticky note:</b></font>)",
            R"(<ul>)",
            R"(<li><b>Double-click</b> the sticky note icon located in the icon tray next to the system clock. Or: <b>Right-click</b> the icon and select <b>New Sticky</b></li></ul>)",
            std::string(4, '\t'),
            R"(<br><br><font color='#800000' size='5'><b>Saving a sticky note:</b></font>)",
            R"(<ul>)",
            R"(<li>All sticky notes are <b>automatically saved</b>.</li></ul>)",
            R"(<br><br><font color='#800000' size='5'><b>Typing in a sticky note:</b></font>)",
            R"(<ul>)",
            R"(<li><b>Ctrl+Z</b> undoes the last change to the text, <b>Ctrl+Shift+Z</b> or <b>Ctrl+Y</b> redoes it; the <b>right-click</b> menu of the text offers both too.</li>)",
            R"(<li><b>Ctrl+Shift+N</b> in a sticky note makes a new one.</li></ul>)",
            R"(<br><br><font color='#800000' size='5'><b>Moving, resizing and deleting a sticky note:</b></font>)",
            R"(<ul>)",
            R"(<li>Drag the strip along the top of a sticky note to move it, and its lower-right corner to resize it.</li>)",
            R"(<li>With the keyboard: press <b>Ctrl+Shift+M</b> in the sticky note, then the <b>arrow keys</b> move it and <b>Shift</b> with the arrow keys resizes it, 10 pixels at a time. <b>Enter</b> keeps it there, <b>Escape</b> puts it back. Where the window manager offers them, <b>Alt+F7</b> and <b>Alt+F8</b> move and resize it too.</li>)",
            R"(<li>Click the cross in the top right corner of a sticky note, or press <b>Alt+F4</b> in it, to delete it; Norvale asks first.</li></ul>)",
            R"(<br><br><font color='#800000' size='5'><b>Show covered sticky notes:</b></font>)",
            R"(<ul>)",
            R"(<li>Click the sticky note icon located in the icon tray next to the system clock to show the sticky notes.</li></ul>)",
            R"(<br><br><font color='#800000' size='5'><b>Finding a sticky note:</b></font>)",
            R"(<ul>)",
            R"(<li><b>Right-click</b> the sticky note tray icon and select <b>All Notes</b>, <b>middle-click</b> the icon, or press <b>Ctrl+F</b> in a sticky note. Type words from the note you are looking for: the list keeps the notes that hold them all, whatever their case and accents.</li>)",
            R"(<li>Press <b>Enter</b> or double-click a note in the list to bring it to the front and type into it. <b>Up</b> and <b>Down</b> choose a note while you type.</li>)",
            R"(<li>To put one sticky note away without deleting it, press <b>Tab</b> and then <b>Space</b> in the list, or click the eye beside it. It stays hidden, also when Hide All is turned off, until you show it again the same way or bring it to the front with Enter.</li>)",
            R"(<li><b>Delete</b> in the list deletes the chosen sticky note after asking.</li></ul>)",
            R"(<br><br><font color='#800000' size='5'><b>Bringing a deleted sticky note back:</b></font>)",
            R"(<ul>)",
            R"(<li>Norvale keeps the sticky notes deleted lately on this computer. In <b>All Notes</b>, choose <b>Recently Deleted</b> below the list and press <b>Enter</b> on a note to bring it back where it was; <b>Delete</b> there lets it go for good.</li>)",
            R"(<li>Norvale also keeps a copy of all the sticky notes each day they change. <b>Restore from a snapshot...</b> in Recently Deleted brings back the notes of a day you choose that you no longer have.</li></ul>)",
            R"(<br><br><font color='#800000' size='5'><b>Using the keyboard:</b></font>)",
            R"(<ul>)",
            R"(<li><b>Shift+F10</b> or the <b>Menu</b> key in a sticky note opens its own menu. The <b>arrow keys</b> move among the colors and down to On Top, Word Wrap and Set Font, as do <b>Tab</b> and <b>Shift+Tab</b>; <b>Space</b> or <b>Enter</b> chooses, <b>Escape</b> closes the menu without a change.</li></ul>)",
            R"(<br><br><font color='#800000' size='5'><b>Commands and shortcuts:</b></font>)",
            R"(<ul>)",
            R"(<li>The <b>norvale</b> command makes, shows, hides, lists and brings back notes from a terminal or a keyboard shortcut of your desktop: <b>norvale --new-note</b> makes a new sticky note from anywhere. <b>norvale --help</b> lists them all.</li></ul>)",
            R"(<br><br><font color='#800000' size='5'><b>Where the sticky notes are kept:</b></font>)",
            R"(<ul>)",
            R"(<li>Normally in the file <b>~/.local/share/BrightfoldNorvale/15/norvale.bin</b>, readable only by you. To have the same sticky notes on several computers, keep that folder in a folder that a sync program (Syncthing, Nextcloud) keeps the same on each; the README tells how.</li></ul>)",
            R"(<br><br><font color='#800000' size='5'><b>Exiting Norvale:</b></font>)",
            R"(<ul>)",
            R"(<li><b>Right-click</b> the sticky note tray icon and select <b>Exit</b>.</li></ul>)",
            R"(<br><br><b><font color='#800000' size='5'>Global sticky note options:</font></b>)",
            R"(<br>These options are located in a menu that is found by right-clicking the sticky note icon located in the icon tray next to the system clock.)",
            R"(<ul>)",
            R"(<li><font color='#800000' size='4'><b>Hide All:</b></font> When checked, all sticky notes will be hidden.</li>)",
            R"(<li><font color='#800000' size='4'><b>Default Font:</b></font> Click to show a font selection window. Selecting a font will set it as the default for all new sticky notes. Also, each sticky note can have its font set separately in its own menu.</li>)",
            R"(<li><font color='#800000' size='4'><b>Auto Start:</b></font> When checked, the sticky notes will automatically start when the computer starts.</li></ul><br>)",
            std::string(4, '\t'),
            R"(<br><font color='#800000' size='5'><b>Individual sticky note options:</b></font>)",
            R"(<br>These options are located in a menu that is found by clicking the small sticky note icon in the top left corner of an open sticky note.)",
            R"(<ul>)",
            R"(<li><font color='#800000' size='4'><b>Color:</b></font> Click one of the color boxes to change the sticky note to that color.</li>)",
            R"(<li><font color='#800000' size='4'><b>On Top:</b></font> When checked, that sticky note will appear above all other open windows.</li>)",
            R"(<li><font color='#800000' size='4'><b>Word Wrap:</b></font> When checked, long lines of text will wrap to the next line. When unchecked, lines will continue unbroken on the same line.</li>)",
            R"(<li><font color='#800000' size='4'><b>Font:</b></font> Click the 'Set Font' button and select the desired font.</li></ul><br></body></html>)",
        };
    std::string expected;
    // Nothing goes between the pieces, so where one ends and the next begins has no effect on the
    // result: "<br><br>" as a piece of its own or at the head of the next one gives the same
    // string. Their order does count, and so does a line break, which the page must not contain.
    for (const std::string& piece : pieces)
        expected += piece;

    // The page is converted to UTF-8 so that both sides are byte strings. One comparison covers it
    // all, so a missing, doubled, moved or added piece fails, including text before the first or
    // after the last one.
    EXPECT_EQ(HelpPageText().utf8_string(), expected);
}
} // namespace
