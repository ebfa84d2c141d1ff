/*
 * Starts the clipboard program as a child process whose arguments are the two texts, and lets
 * construction finish only once that program has printed its ready line.
 */
#include "ClipboardOwner.h"

#include "Wait.h"
#include "XSession.h"

#include <stdexcept>

ClipboardOwner::ClipboardOwner(const XSession& session, const std::string& text,
                               const std::string& html)
    : ChildProcess({NORVALE_E2E_CLIPBOARD_OWNER, text, html}, session.Env(),
                   session.LogFiles("clipboard"))
{
    // The wait also ends when the child exits, so a failed start throws at once instead of using
    // up the timeout.
    if (!WaitUntil([this] { return Stdout() == "ready\n" || !IsRunning(); }) || !IsRunning())
        throw std::runtime_error("the clipboard owner did not take the clipboard: " + Stderr());
}
