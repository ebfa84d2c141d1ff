#pragma once

#include <wx/gdicmn.h>
#include <wx/string.h>
#include <wx/weakref.h>

#include <functional>
#include <memory>

class DesktopNotifications;
class NoticeBox;

/// Tells the user what happened to their notes file that they did not do themselves, without
/// taking the keyboard from the note they type into: as a desktop notification, or where no
/// notification server runs, in a box shown without activation away from that note. The latest
/// message stays in the tray icon's tooltip.
class Notices
{
public:
    /// `showLatest` puts the latest message where the user can find it again later;
    /// `busyNote` gives the place of the note in use, if any.
    Notices(std::function<void(const wxString& latest)> showLatest,
            std::function<wxRect()> busyNote);
    ~Notices();
    Notices(const Notices&) = delete;
    Notices& operator=(const Notices&) = delete;

    void Tell(const wxString& message);

private:
    void ShowInBox(const wxString& message);

    std::function<void(const wxString&)> showLatest;
    std::function<wxRect()> busyNote;
    std::unique_ptr<DesktopNotifications> notifications;
    wxWeakRef<NoticeBox> box;
};
