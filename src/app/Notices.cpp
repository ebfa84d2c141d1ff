/*
 * Passes each message to the latest-message callback and then to a desktop notification, whose
 * fallback puts it in a box made on first need and reused while it exists.
 */
#include "app/Notices.h"

#include "app/ProgramInfo.h"
#include "dialogs/NoticeBox.h"
#include "platform/DesktopNotifications.h"

Notices::Notices(std::function<void(const wxString& latest)> showLatest,
                 std::function<wxRect()> busyNote)
    : showLatest(std::move(showLatest)), busyNote(std::move(busyNote)),
      notifications(std::make_unique<DesktopNotifications>(applicationId))
{
}

Notices::~Notices()
{
    // The weak reference turns null when the box is destroyed elsewhere.
    if (box)
        box->Destroy();
}

void Notices::Tell(const wxString& message)
{
    showLatest(message);
    notifications->Show("Norvale", message.utf8_string(),
                        [this, message] { ShowInBox(message); });
}

void Notices::ShowInBox(const wxString& message)
{
    if (!box)
        box = new NoticeBox();
    box->Add(message);
    box->ShowAwayFrom(busyNote());
}
