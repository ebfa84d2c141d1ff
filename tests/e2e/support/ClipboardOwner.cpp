#include "ClipboardOwner.h"

#include "Wait.h"
#include "XSession.h"

#include <stdexcept>

namespace
{
ChildProcess::Options LogFiles(const XSession& session)
{
    ChildProcess::Options files;
    files.stdoutPath = session.LogPath("clipboard", "out");
    files.stderrPath = session.LogPath("clipboard", "err");
    return files;
}
} // namespace

ClipboardOwner::ClipboardOwner(const XSession& session, const std::string& text,
                               const std::string& html)
    : ChildProcess({NORVALE_E2E_CLIPBOARD_OWNER, text, html}, session.Env(), LogFiles(session))
{
    if (!WaitUntil([this] { return Stdout() == "ready\n" || !IsRunning(); }) || !IsRunning())
        throw std::runtime_error("the clipboard owner did not take the clipboard: " + Stderr());
}
