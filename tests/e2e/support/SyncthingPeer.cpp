/*
 * Runs one Syncthing on the loopback interface and lets a test follow what it does. The
 * constructor picks the ports, makes the keys and reads the device id; Start writes these into the
 * configuration together with the ids and ports of the others, so peers that share a folder must
 * all be constructed before the first one starts. From then on WaitForConnection polls the log
 * file, SetPaused goes through Syncthing's command line, and Errors and InStep search the text of
 * REST replies fetched by Get.
 */
#include "SyncthingPeer.h"

#include "Wait.h"
#include "XSession.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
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
    // The port stays 0 in the zeroed address, which makes the kernel choose a free one;
    // getsockname then reads back which.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        throw std::runtime_error("no free port on the loopback interface");
    // The socket must be gone before Syncthing can bind the port itself.
    close(fd);
    return ntohs(address.sin_port);
}

/// `json` without the spaces and line breaks between its tokens (and inside its strings,
/// which the replies looked at hold none of).
std::string Compact(std::string json)
{
    // Turns `"errors": null` into `"errors":null`, so the searches below need only one spelling
    // however the reply is indented.
    json.erase(std::remove_if(json.begin(), json.end(),
                              [](char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }),
               json.end());
    return json;
}

int Count(const std::string& text, const std::string& what)
{
    int count = 0;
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
    // Syncthing takes a folder without this marker for a missing one and refuses to sync it.
    std::filesystem::create_directories(folder + "/.stfolder");
    const CommandResult generated =
        session.Run({"syncthing", "generate", "--home=" + home, "--no-default-folder"});
    // The device id is derived from the keys, so this has to follow the generate command; with
    // --device-id the program prints the id and exits.
    const CommandResult id = session.Run({"syncthing", "serve", "--home=" + home, "--device-id"});
    if (!generated.Succeeded() || !id.Succeeded())
        throw std::runtime_error("syncthing cannot make its keys: " + generated.err + id.err);
    // Drops the line break, which would otherwise end up inside the attributes of every
    // configuration that names this device.
    deviceId = id.out.substr(0, id.out.find_first_of("\r\n"));
}

SyncthingPeer::~SyncthingPeer() = default;

// Both ends of a link compare the same two ids and so reach opposite answers: with ids "A" and
// "B", A gets B's tcp address and dials, while B gets "dynamic" for A and waits to be called.
void SyncthingPeer::Start(const std::vector<const SyncthingPeer*>& others)
{
    // Changes are looked for at once (a watch, one second to gather them), as a user's
    // Syncthing does after ten; losing versions are kept as conflict copies.
    std::ofstream config(home + "/config.xml");
    // Replaces the configuration that generate wrote; its keys stay in use.
    config << "<configuration version=\"36\">\n"
           << "  <folder id=\"norvale\" label=\"Norvale\" path=\"" << folder
           << "\" type=\"sendreceive\" rescanIntervalS=\"3600\" fsWatcherEnabled=\"true\""
           << " fsWatcherDelayS=\"1\">\n"
           << "    <device id=\"" << deviceId << "\"></device>\n";
    // Being listed here shares the folder with a device; how to reach that device stands in its
    // own entry further down.
    for (const SyncthingPeer* other : others)
        config << "    <device id=\"" << other->deviceId << "\"></device>\n";
    config << "    <maxConflicts>10</maxConflicts>\n"
           << "  </folder>\n"
           << "  <device id=\"" << deviceId << "\" name=\"" << name << "\">"
           << "<address>dynamic</address></device>\n";
    // Of two peers, only one dials the other. Syncthing dials from its listening port, so two
    // that dial each other at once on the loopback interface make one TCP connection by a
    // simultaneous open, on which both speak as the client and the handshake never ends.
    for (const SyncthingPeer* other : others)
        config << "  <device id=\"" << other->deviceId << "\" name=\"" << other->name << "\">"
               << "<address>"
               << (deviceId < other->deviceId
                       ? "tcp://127.0.0.1:" + std::to_string(other->listenPort)
                       : std::string("dynamic"))
               << "</address></device>\n";
    // With announcing off, a "dynamic" address leads nowhere, so only the dialling peer can make
    // the link. It tries again every second, which lets the peers start in either order.
    config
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
    // The text may still be buffered; it must be in the file before Syncthing reads it.
    config.close();
    process = session.Launch({"syncthing", "serve", "--home=" + home, "--no-browser",
                              "--no-restart", "--no-upgrade", "--logfile=" + logPath},
                             "syncthing-" + name);
}

// The count covers the whole log and all devices, so after one pause and resume of a single link
// the caller waits for 2, not 1. A log that does not exist yet counts as 0.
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

// Needs a running Syncthing that has `other` in its configuration. It does not wait for the link
// to come back; WaitForConnection does.
void SyncthingPeer::SetPaused(const SyncthingPeer& other, bool paused) const
{
    const CommandResult result =
        session.Run({"syncthing", "cli", "--gui-address=127.0.0.1:" + std::to_string(guiPort),
                     "--gui-apikey=" + apiKey, "config", "devices", other.deviceId, "paused", "set",
                     paused ? "true" : "false"});
    if (!result.Succeeded())
        throw std::runtime_error("syncthing cannot pause its peer: " + result.err);
}

std::string SyncthingPeer::Get(const std::string& path) const
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(guiPort));
    if (fd < 0 || connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
    {
        // Nobody listens while Syncthing is still starting or has ended. The empty text makes
        // InStep false and shows up in Errors as "no reply".
        if (fd >= 0)
            close(fd);
        return std::string();
    }
    // HTTP/1.0 with a closing connection makes the end of the stream the end of the body, so the
    // loop below can read until nothing comes, without looking at lengths or chunks.
    const std::string request = "GET " + path + " HTTP/1.0\r\nHost: 127.0.0.1\r\nX-API-Key: " +
                                apiKey + "\r\nConnection: close\r\n\r\n";
    std::string reply;
    if (write(fd, request.data(), request.size()) == static_cast<ssize_t>(request.size()))
    {
        char buffer[4096];
        ssize_t got;
        while ((got = read(fd, buffer, sizeof buffer)) > 0)
            reply.append(buffer, static_cast<std::size_t>(got));
    }
    close(fd);
    // The first blank line ends the headers; the 4 skips its characters.
    const std::size_t body = reply.find("\r\n\r\n");
    return body == std::string::npos ? std::string() : reply.substr(body + 4);
}

std::string SyncthingPeer::Errors() const
{
    // No error is `"errors": null`, or an empty list, in both replies.
    std::string said;
    for (const char* path : {"/rest/folder/errors?folder=norvale", "/rest/system/error"})
    {
        const std::string reply = Compact(Get(path));
        // Syncthing warns when it runs as root, as the tests may in a container: that is no
        // error of the folder's.
        const int asRoot = Count(reply, "Syncthingshouldnotrunasaprivilegedorsystemuser");
        // Compact has closed up the words of the warning too, hence the spelling above. A list
        // holding only that warning has 1 message and 1 match and is passed over; a second message
        // makes it 2 against 1, and the whole reply is reported.
        if (reply.find("\"errors\":null") == std::string::npos &&
            reply.find("\"errors\":[]") == std::string::npos &&
            (reply.empty() || Count(reply, "\"message\":") != asRoot))
            said += std::string(path) + ": " + (reply.empty() ? "no reply" : reply) + "\n";
    }
    return said;
}

bool SyncthingPeer::InStep() const
{
    const std::string reply = Compact(Get("/rest/db/status?folder=norvale"));
    // A field that is absent counts as not zero, so an empty reply never passes. `"pullErrors":0,`
    // passes, and `"pullErrors":10` fails at its first digit.
    const auto zero = [&](const std::string& field)
    {
        const std::string key = "\"" + field + "\":";
        const std::size_t at = reply.find(key);
        return at != std::string::npos && reply.compare(at + key.size(), 1, "0") == 0 &&
               !std::isdigit(static_cast<unsigned char>(reply[at + key.size() + 1]));
    };
    // The counts alone are not enough: during a scan they can be zero because a change has not
    // been found yet, so the folder must be idle as well.
    return zero("needTotalItems") && zero("pullErrors") &&
           reply.find("\"state\":\"idle\"") != std::string::npos;
}
