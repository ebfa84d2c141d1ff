/*
 * Holds the usage text of the help window as a table of HTML fragments and joins them into one
 * page on request. HelpPageText() walks the table from first to last, so the order of the entries
 * is the order on the screen. A piece need not be well-formed alone: the first opens the html and
 * body elements that the last one closes, and a list opened by one piece is closed in a later one.
 * HelpBox hands the result straight to its wxHtmlWindow.
 */
#include "dialogs/HelpPage.h"

namespace
{
// The page is one line of HTML, kept exactly as written, the runs of TABs included (the view
// shows them as a space).
const char* const helpPagePieces[] = {
    "<html><body><font size='5'><b>Norvale Help</b></font>",
    "<br><br>",
    "\t\t\t",
    "<font color='#800000' size='5'><b>Creating a new sticky note:</b></font>",
    "<ul>",
    "<li><b>Double-click</b> the sticky note icon located in the icon tray next to the system "
    "clock. Or: <b>Right-click</b> the icon and select <b>New Sticky</b></li></ul>",
    "\t\t\t\t",
    "<br><br><font color='#800000' size='5'><b>Saving a sticky note:</b></font>",
    "<ul>",
    "<li>All sticky notes are <b>automatically saved</b>.</li></ul>",
    "<br><br><font color='#800000' size='5'><b>Show covered sticky notes:</b></font>",
    "<ul>",
    "<li>Click the sticky note icon located in the icon tray next to the system clock to show the "
    "sticky notes.</li></ul>",
    "<br><br><font color='#800000' size='5'><b>Finding a sticky note:</b></font>",
    "<ul>",
    "<li><b>Right-click</b> the sticky note tray icon and select <b>All Notes</b>, "
    "<b>middle-click</b> the icon, or press <b>Ctrl+F</b> in a sticky note. Type words from "
    "the note you are looking for: the list keeps the notes that hold them all, whatever "
    "their case and accents.</li>",
    "<li>Press <b>Enter</b> or double-click a note in the list to bring it to the front and "
    "type into it. <b>Up</b> and <b>Down</b> choose a note while you type.</li>",
    "<li>To put one sticky note away without deleting it, press <b>Tab</b> and then "
    "<b>Space</b> in the list, or click the eye beside it. It stays hidden, also when Hide "
    "All is turned off, until you show it again the same way or bring it to the front with "
    "Enter.</li>",
    "<li><b>Delete</b> in the list deletes the chosen sticky note after asking.</li></ul>",
    "<br><br><font color='#800000' size='5'><b>Exiting Norvale:</b></font>",
    "<ul>",
    "<li><b>Right-click</b> the sticky note tray icon and select <b>Exit</b>.</li></ul>",
    "<br><br><b><font color='#800000' size='5'>Global sticky note options:</font></b>",
    "<br>These options are located in a menu that is found by right-clicking the sticky note icon "
    "located in the icon tray next to the system clock.",
    "<ul>",
    "<li><font color='#800000' size='4'><b>Hide All:</b></font> When checked, all sticky notes "
    "will be hidden.</li>",
    "<li><font color='#800000' size='4'><b>Default Font:</b></font> Click to show a font selection "
    "window. Selecting a font will set it as the default for all new sticky notes. Also, each "
    "sticky note can have its font set separately in its own menu.</li>",
    "<li><font color='#800000' size='4'><b>Auto Start:</b></font> When checked, the sticky notes "
    "will automatically start when the computer starts.</li></ul><br>",
    "\t\t\t\t",
    "<br><font color='#800000' size='5'><b>Individual sticky note options:</b></font>",
    "<br>These options are located in a menu that is found by clicking the small sticky note icon "
    "in the top left corner of an open sticky note.",
    "<ul>",
    "<li><font color='#800000' size='4'><b>Color:</b></font> Click one of the color boxes to "
    "change the sticky note to that color.</li>",
    "<li><font color='#800000' size='4'><b>On Top:</b></font> When checked, that sticky note will "
    "appear above all other open windows.</li>",
    "<li><font color='#800000' size='4'><b>Word Wrap:</b></font> When checked, long lines of text "
    "will wrap to the next line. When unchecked, lines will continue unbroken on the same "
    "line.</li>",
    "<li><font color='#800000' size='4'><b>Font:</b></font> Click the 'Set Font' button and select "
    "the desired font.</li></ul><br></body></html>",
};
} // namespace

// The page is built anew at each call and returned by value, so nothing is shared between callers.
// The pieces are plain ASCII, which reads the same in the usual narrow encodings; a character
// beyond ASCII in the table would depend on how wxString converts narrow strings.
wxString HelpPageText()
{
    wxString page;
    // Nothing is put between two pieces, so words on either side of a boundary need their space
    // inside one of the strings. The same holds for strings inside one entry, which the compiler
    // joins: a comma between two strings decides only where a piece ends, and the page comes out
    // the same with or without it.
    for (const char* piece : helpPagePieces)
        page += piece;
    return page;
}
