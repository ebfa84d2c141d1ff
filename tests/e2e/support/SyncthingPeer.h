#pragma once

#include "Process.h"

#include <chrono>
#include <memory>
#include <string>
#include <vector>

class XSession;

/// One machine's Syncthing, as a user runs it, but reachable only on the loopback interface:
/// discovery, relays, NAT traversal, usage and crash reports and upgrades are off. Its home
/// and its synced folder ("Sync") are in the session's home; its log is in the session's log
/// folder.
class SyncthingPeer
{
public:
    /// Makes the peer's keys; it runs once Start is called.
    SyncthingPeer(const XSession& session, const std::string& name);
    ~SyncthingPeer();
    SyncthingPeer(const SyncthingPeer&) = delete;
    SyncthingPeer& operator=(const SyncthingPeer&) = delete;

    const std::string& DeviceId() const { return deviceId; }
    /// The folder it keeps equal with its peer's.
    const std::string& Folder() const { return folder; }
    /// Starts Syncthing sharing Folder() with `others`, which need not run yet.
    void Start(const std::vector<const SyncthingPeer*>& others);
    /// Waits until the peer's log has told `times` times since it started that it connected to
    /// its other.
    bool WaitForConnection(int times, std::chrono::milliseconds timeout) const;
    /// Pauses or resumes the link to `other` through Syncthing's own command line, which asks
    /// the running Syncthing over its REST API.
    void SetPaused(const SyncthingPeer& other, bool paused) const;
    /// What Syncthing's interface would show the user as errors, through its REST API: the
    /// folder's failed items and the errors of the program itself. Empty when there are none.
    std::string Errors() const;
    /// Whether the folder is in step with the other: nothing left to pull or to send.
    bool InStep() const;

private:
    /// The body of Syncthing's reply to a GET of `path`; empty when none came.
    std::string Get(const std::string& path) const;

    const XSession& session;
    std::string name;
    std::string home;
    std::string folder;
    std::string deviceId;
    std::string apiKey;
    std::string logPath;
    int guiPort = 0;
    int listenPort = 0;
    std::unique_ptr<ChildProcess> process;
};
