/*
 * Turns clicks and menu choices on the tray icon into calls on the application's callbacks. Icon,
 * tooltip and visibility requests go to the protocol switch, while toolkit events come in through
 * the handlers bound in the constructor. Presses are paired by their times into double-clicks, and
 * a menu is built anew for each opening, with its check marks read from the application and the
 * autostart entry. Menu handlers and RunCommand end in the same command methods or callbacks, so a
 * choice acts alike by either route. Popping up a menu runs a nested loop, which is why opening
 * and closing share state.
 */
#include "tray/MainTaskBarIcon.h"

#include "dialogs/AboutBox.h"
#include "dialogs/FontDialog.h"
#include "dialogs/HelpBox.h"
#include "platform/EventTime.h"
#include "platform/ModalMenu.h"
#include "tray/AutoStart.h"
#include "tray/TrayProtocolSwitch.h"

#include <wx/menu.h>
#include <wx/settings.h>

MainTaskBarIcon::MainTaskBarIcon(TrayActions actions, Clock clock)
    : actions(std::move(actions)), clock(std::move(clock))
{
    Bind(wxEVT_TASKBAR_LEFT_DCLICK, &MainTaskBarIcon::OnTrayLeftDClick, this);
    Bind(wxEVT_TASKBAR_LEFT_DOWN, &MainTaskBarIcon::OnTrayLeftDown, this);
    // In place of the toolkit's own popup, which cannot be closed from the program.
    Bind(wxEVT_TASKBAR_CLICK, &MainTaskBarIcon::OnTrayMenu, this);
    // Created last, so that the callbacks and clock are in place when it receives this object.
    // Until its constructor returns, protocols is still null, so SetIcon, SetTooltip, IsShown and
    // IsTrayKnown cannot be called from there.
    protocols = std::make_unique<TrayProtocolSwitch>(*this);
}

// Defined here because the header only declares TrayProtocolSwitch, and unique_ptr needs the
// complete type to delete it.
MainTaskBarIcon::~MainTaskBarIcon() = default;

bool MainTaskBarIcon::SetIcon(const wxBitmapBundle& icon, const wxString& tooltip)
{
    protocols->SetIcon(icon, tooltip);
    // True means only that the request was passed on; IsShown tells whether a tray shows the icon.
    return true;
}

void MainTaskBarIcon::SetTooltip(const wxString& tooltip)
{
    protocols->SetTooltip(tooltip);
}

bool MainTaskBarIcon::IsShown() const
{
    return protocols->IsShown();
}

bool MainTaskBarIcon::IsTrayKnown() const
{
    return protocols->IsDecided();
}

// The caller owns the menu returned. The update handlers must be bound before UpdateUI runs at the
// end, or the check marks would stay unset. With a modal dialog open, only Auto Start and Exit
// stay enabled.
wxMenu* MainTaskBarIcon::CreatePopupMenu()
{
    wxMenu* menu = new wxMenu(wxEmptyString, 0);
    menu->Append(ID_NEW_STICKY, "&New Sticky", wxEmptyString, wxITEM_NORMAL);
    menu->Append(ID_ALL_NOTES, "All No&tes...", wxEmptyString, wxITEM_NORMAL);
    menu->Append(ID_HIDE_ALL, "&Hide All", wxEmptyString, wxITEM_CHECK);
    menu->Append(ID_DEFAULT_FONT, "&Default Font", wxEmptyString, wxITEM_NORMAL);
    menu->AppendSeparator();
    menu->Append(ID_AUTO_START, "&Auto Start", wxEmptyString, wxITEM_CHECK);
    menu->AppendSeparator();
    menu->Append(ID_HELP, "&Help", wxEmptyString, wxITEM_NORMAL);
    menu->Append(ID_ABOUT, "&About", wxEmptyString, wxITEM_NORMAL);
    menu->AppendSeparator();
    menu->Append(ID_EXIT, "E&xit", wxEmptyString, wxITEM_NORMAL);

    menu->Bind(wxEVT_MENU, &MainTaskBarIcon::OnMenuNewSticky, this, ID_NEW_STICKY);
    menu->Bind(wxEVT_MENU, &MainTaskBarIcon::OnMenuAllNotes, this, ID_ALL_NOTES);
    menu->Bind(wxEVT_MENU, &MainTaskBarIcon::OnMenuHideAll, this, ID_HIDE_ALL);
    menu->Bind(wxEVT_MENU, &MainTaskBarIcon::OnMenuDefaultFont, this, ID_DEFAULT_FONT);
    menu->Bind(wxEVT_MENU, &MainTaskBarIcon::OnMenuHelp, this, ID_HELP);
    menu->Bind(wxEVT_MENU, &MainTaskBarIcon::OnMenuAbout, this, ID_ABOUT);
    menu->Bind(wxEVT_MENU, &MainTaskBarIcon::OnMenuAutoStart, this, ID_AUTO_START);
    menu->Bind(wxEVT_MENU, &MainTaskBarIcon::OnMenuExit, this, ID_EXIT);
    menu->Bind(wxEVT_UPDATE_UI, &MainTaskBarIcon::OnUpdateAutoStart, this, ID_AUTO_START);
    menu->Bind(wxEVT_UPDATE_UI, &MainTaskBarIcon::OnUpdateHideAll, this, ID_HIDE_ALL);
    // While a modal dialog runs, the unavailable commands show so, and the rest are sent past
    // wxGTK, which drops the commands of every menu but a dialog's meanwhile.
    if (actions.isModalDialogOpen())
    {
        for (wxMenuItem* item : menu->GetMenuItems())
            if (!item->IsSeparator())
                item->Enable(IsCommandAvailable(item->GetId()));
        SendCommandsDuringModal(*menu);
    }
    // wxGTK sends no update-UI events to a tray icon's menu; the menu is built afresh for
    // every opening, so bringing its check marks up to date here is enough.
    menu->UpdateUI(menu);
    return menu;
}

void MainTaskBarIcon::ShowMenu()
{
    if (openMenu != nullptr)
    {
        // The open menu's loop runs further down the stack: it returns first.
        CloseMenu();
        // Set after CloseMenu, which clears it.
        showAgain = true;
        return;
    }
    std::unique_ptr<wxMenu> menu(CreatePopupMenu());
    openMenu = menu.get();
    PopupMenu(menu.get());
    // Cleared before the menu is freed on return, so CloseMenu never gets a dangling pointer.
    openMenu = nullptr;
    if (showAgain)
    {
        showAgain = false;
        // Deferred to the event loop, so this call returns and frees the old menu before the next
        // is built.
        CallAfter([this] { ShowMenu(); });
    }
}

bool MainTaskBarIcon::CloseMenu()
{
    // A plain close also cancels a reopening that was still waiting. openMenu stays set until
    // PopupMenu returns in ShowMenu.
    showAgain = false;
    if (openMenu == nullptr)
        return false;
    PopDownMenu(*openMenu);
    return true;
}

void MainTaskBarIcon::SetAutoStart(bool enable)
{
    SetAutoStartEntry(enable);
}

void MainTaskBarIcon::Press(PressTime at)
{
    const int doubleClickMs = wxSystemSettings::GetMetric(wxSYS_DCLICK_MSEC);
    // With a limit of 400 ms, presses at 1000 and 1300 make a double-click, and one at 1500 starts
    // a new click. A time earlier than the last press also counts as a first press. The 500 stands
    // in when the system gives no positive limit.
    if (lastPress && at >= *lastPress &&
        at - *lastPress <= std::chrono::milliseconds(doubleClickMs > 0 ? doubleClickMs : 500))
    {
        lastPress.reset();
        DoubleClick();
        return;
    }
    lastPress = at;
    // Only the notes are raised: raising the hidden main window would show it on GTK.
    actions.raiseAllNotes();
}

void MainTaskBarIcon::DoubleClick()
{
    actions.newNote();
}

bool MainTaskBarIcon::IsCommandAvailable(int id) const
{
    switch (id)
    {
    case ID_NEW_STICKY:
    case ID_ALL_NOTES:
    case ID_HIDE_ALL:
    case ID_DEFAULT_FONT:
    case ID_HELP:
    case ID_ABOUT:
        return !actions.isModalDialogOpen();
    case ID_AUTO_START:
    case ID_EXIT:
        return true;
    default:
        return false;
    }
}

bool MainTaskBarIcon::RunCommand(int id)
{
    // Checked again when the command runs, as a dialog may have opened since the menu was
    // described. Unknown ids are refused here too.
    if (!IsCommandAvailable(id))
        return false;
    switch (id)
    {
    case ID_NEW_STICKY:
        NewSticky();
        break;
    case ID_ALL_NOTES:
        actions.allNotes();
        break;
    case ID_HIDE_ALL:
        ToggleHideAll();
        break;
    case ID_DEFAULT_FONT:
        ChooseDefaultFont();
        break;
    case ID_AUTO_START:
        ToggleAutoStart();
        break;
    case ID_HELP:
        ShowHelp();
        break;
    case ID_ABOUT:
        ShowAbout();
        break;
    case ID_EXIT:
        Exit();
        break;
    }
    return true;
}

void MainTaskBarIcon::OnTrayLeftDClick(wxTaskBarIconEvent&)
{
    DoubleClick();
}

void MainTaskBarIcon::OnTrayLeftDown(wxTaskBarIconEvent&)
{
    // The X server's time of the press; the clock only where the toolkit has none to give.
    const std::optional<std::chrono::milliseconds> pressed = CurrentEventTime();
    // Only differences between presses matter, so the event time's own zero point does no harm.
    Press(pressed ? PressTime(*pressed) : clock());
}

void MainTaskBarIcon::OnTrayMenu(wxTaskBarIconEvent&)
{
    ShowMenu();
}

void MainTaskBarIcon::OnMenuNewSticky(wxCommandEvent&)
{
    NewSticky();
}

void MainTaskBarIcon::OnMenuAllNotes(wxCommandEvent&)
{
    actions.allNotes();
}

void MainTaskBarIcon::OnMenuHideAll(wxCommandEvent&)
{
    ToggleHideAll();
}

void MainTaskBarIcon::OnMenuDefaultFont(wxCommandEvent&)
{
    ChooseDefaultFont();
}

void MainTaskBarIcon::OnMenuAutoStart(wxCommandEvent&)
{
    ToggleAutoStart();
}

void MainTaskBarIcon::OnMenuHelp(wxCommandEvent&)
{
    ShowHelp();
}

void MainTaskBarIcon::OnMenuAbout(wxCommandEvent&)
{
    ShowAbout();
}

void MainTaskBarIcon::OnMenuExit(wxCommandEvent&)
{
    Exit();
}

void MainTaskBarIcon::OnUpdateHideAll(wxUpdateUIEvent& event)
{
    event.Check(actions.isHideAll());
}

void MainTaskBarIcon::OnUpdateAutoStart(wxUpdateUIEvent& event)
{
    event.Check(IsAutoStartEnabled());
}

void MainTaskBarIcon::NewSticky()
{
    actions.newNote();
}

void MainTaskBarIcon::ToggleHideAll()
{
    actions.hideAll();
}

void MainTaskBarIcon::ChooseDefaultFont()
{
    FontDialog dialog(actions.dialogParent(), actions.defaultFontData());
    // Cancelling leaves the default font as it was.
    if (dialog.ShowModal() == wxID_OK)
        actions.defaultFontChosen(dialog.GetFontData());
}

void MainTaskBarIcon::ToggleAutoStart()
{
    // Decided by the entry on disk at this moment, not by the menu's check mark: a hidden entry
    // counts as off and is rewritten, an unreadable one counts as on and is removed.
    SetAutoStart(!IsAutoStartEnabled());
}

void MainTaskBarIcon::ShowHelp()
{
    (new HelpBox(actions.dialogParent(), "Norvale Help"))->Show(true);
}

void MainTaskBarIcon::ShowAbout()
{
    (new AboutBox(actions.dialogParent(), "About Norvale"))->Show(true);
}

void MainTaskBarIcon::Exit()
{
    actions.exit();
}
