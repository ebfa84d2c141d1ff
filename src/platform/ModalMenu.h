#pragma once

class wxMenu;

/// wxGTK drops the command of every menu that does not belong to a dialog while a modal
/// dialog runs, the tray icon's menu included. Makes the enabled items of `menu` send their
/// commands all the same; call it for a menu that opens while a modal dialog runs.
void SendCommandsDuringModal(wxMenu& menu);

/// Closes `menu`, popped up with PopupMenu: its loop returns at its next turn.
void PopDownMenu(wxMenu& menu);
