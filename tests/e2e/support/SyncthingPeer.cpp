/*
 * Runs a real Syncthing instance for the tests and links it to one other peer over loopback.
 * Construction fixes everything the two sides must know of each other: the ports, the API key and
 * the device ID read from freshly made keys. Start writes these into the configuration and
 * launches the process, so both peers must be constructed before either starts. Afterwards the log
 * tells when connections were made, and the command line client pauses or resumes them. Home and
 * folder depend on the session alone, so two peers need sessions with different homes.
 */
#include "SyncthingPeer.h"

#include "Wait.h"
#include "XSession.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace
{
/// A TCP port on the loopback interface that no one listens on now.
int FreePort()
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // The port in the address is still 0, so bind lets the kernel choose a free one and
    // getsockname reads it back.
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        throw std::runtime_error("no free port on the loopback interface");
    // The port must be given up here, or Syncthing could not bind it later.
    close(fd);
    return ntohs(address.sin_port);
}

int Count(const std::string& text, const std::string& what)
{
    int count = 0;
    // Searching on from the next character also counts overlapping matches: "aa" is found twice in
    // "aaa".
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++count;
    return count;
}
} // namespace

SyncthingPeer::SyncthingPeer(const XSession& session, const std::string& name)
    : session(session), name(name), home(session.Home() + "/.syncthing"),
      folder(session.Home() + "/Sync"), apiKey("norvale-test-" + name),
      logPath(session.LogPath("syncthing", "log")), guiPort(FreePort()), listenPort(FreePort())
{
    // Syncthing refuses to sync a folder that lacks this marker, and the configuration written by
    // Start does not create it.
    std::filesystem::create_directories(folder + "/.stfolder");
    const CommandResult generated =
        session.Run({"syncthing", "generate", "--home=" + home, "--no-default-folder"});
    // The device ID is derived from the certificate, so the keys must have been generated first.
    const CommandResult id = session.Run({"syncthing", "serve", "--home=" + home, "--device-id"});
    if (!generated.Succeeded() || !id.Succeeded())
        throw std::runtime_error("syncthing cannot make its keys: " + generated.err + id.err);
    // Only the first line counts; without a line end the search gives npos and substr keeps the
    // whole output.
    deviceId = id.out.substr(0, id.out.find_first_of("\r\n"));
}

SyncthingPeer::~SyncthingPeer() = default;

void SyncthingPeer::Start(const SyncthingPeer& other)
{
    // Changes are looked for at once (a watch, one second to gather them), as a user's
    // Syncthing does after ten; losing versions are kept as conflict copies.
    std::ofstream(home + "/config.xml")
        << "<configuration version=\"36\">\n"
        << "  <folder id=\"norvale\" label=\"Norvale\" path=\"" << folder
        << "\" type=\"sendreceive\" rescanIntervalS=\"3600\" fsWatcherEnabled=\"true\""
        << " fsWatcherDelayS=\"1\">\n"
        << "    <device id=\"" << deviceId << "\"></device>\n"
        << "    <device id=\"" << other.deviceId << "\"></device>\n"
        << "    <maxConflicts>10</maxConflicts>\n"
        << "  </folder>\n"
        << "  <device id=\"" << deviceId << "\" name=\"" << name << "\">"
        << "<address>dynamic</address></device>\n"
        << "  <device id=\"" << other.deviceId << "\" name=\"" << other.name << "\">"
        << "<address>tcp://127.0.0.1:" << other.listenPort << "</address></device>\n"
        << "  <gui enabled=\"true\" tls=\"false\"><address>127.0.0.1:" << guiPort
        << "</address><apikey>" << apiKey << "</apikey></gui>\n"
        << "  <options>\n"
        << "    <listenAddress>tcp://127.0.0.1:" << listenPort << "</listenAddress>\n"
        << "    <globalAnnounceEnabled>false</globalAnnounceEnabled>\n"
        << "    <localAnnounceEnabled>false</localAnnounceEnabled>\n"
        << "    <relaysEnabled>false</relaysEnabled>\n"
        << "    <natEnabled>false</natEnabled>\n"
        << "    <startBrowser>false</startBrowser>\n"
        << "    <urAccepted>-1</urAccepted>\n"
        << "    <autoUpgradeIntervalH>0</autoUpgradeIntervalH>\n"
        << "    <crashReportingEnabled>false</crashReportingEnabled>\n"
        << "    <reconnectionIntervalS>1</reconnectionIntervalS>\n"
        << "  </options>\n"
        << "</configuration>\n";
    // The temporary stream above is closed at the end of its statement, so the configuration is
    // complete on disk before Syncthing reads it.
    process = session.Launch({"syncthing", "serve", "--home=" + home, "--no-browser",
                              "--no-restart", "--no-upgrade", "--logfile=" + logPath},
                             "syncthing-" + name);
}

// Counts over the whole log on each poll, not from the moment of the call: to await a reconnection
// after the first connection, pass 2. A log that does not exist yet reads as empty and counts 0.
bool SyncthingPeer::WaitForConnection(int times, std::chrono::milliseconds timeout) const
{
    return WaitUntil(
        [&]
        {
            std::ifstream log(logPath);
            std::stringstream text;
            text << log.rdbuf();
            return Count(text.str(), "Established secure connection") >= times;
        },
        timeout, std::chrono::milliseconds(100));
}

// Changes only this peer's entry for the other device. Start must have run, since the command
// reaches the process through the port and key written there.
void SyncthingPeer::SetPaused(const SyncthingPeer& other, bool paused) const
{
    const CommandResult result =
        session.Run({"syncthing", "cli", "--gui-address=127.0.0.1:" + std::to_string(guiPort),
                     "--gui-apikey=" + apiKey, "config", "devices", other.deviceId, "paused", "set",
                     paused ? "true" : "false"});
    if (!result.Succeeded())
        throw std::runtime_error("syncthing cannot pause its peer: " + result.err);
}
