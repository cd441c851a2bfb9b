// The session's channel of vault events between processes: each process
// that takes events listens on a local socket of its own in one folder that
// only this user reaches; a process that posts an event hands it to every
// socket there, without waiting for anybody to read it.
//
// Also the session's ids: registrations of handlers and views are counted
// in one place for the whole session, so that an id names one registration
// of one process wherever it travels.
#pragma once

#include "winapi/types.h"
#include "winapi/unique_fd.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace ui {
class DescriptorWatch;
}

namespace viewserver {

// <kernel object folder>/viewserver: its path, for what is shown to people.
std::filesystem::path ChannelFolder();
// The channel's folder, open, made on the way (mode 0700) and checked to be
// this user's own from the namespace root down (winapi/private_folder.h);
// closed with the last error set when it cannot be used.
winapi::UniqueFd OpenChannelFolder();

// A new id of the session: 1 to 0x7FFFFFFF, then from 1 again; 0 with the
// last error set when the counter cannot be read or written.
LONG NewSessionId();

// Hands `message` to every listener of the session and returns: the sockets
// of listeners that are gone are removed. False, with the last error of the
// first loss set, when a listener that is still there missed it (its queue
// full, a failed send) or the channel cannot be used; each loss is written
// to the log.
bool SendToListeners(std::string_view message);

// This process's listener.
class EventListener {
public:
    // Listens at a new socket of the channel folder. `onMessage` gets each
    // message on this (the GUI) thread, from whichever loop runs; it must
    // not end the listener. Null when the socket cannot be made (the last
    // error says why).
    static std::unique_ptr<EventListener> Open(std::function<void(std::string_view)> onMessage);
    // Removes the socket from the folder and closes it.
    ~EventListener();
    EventListener(const EventListener&) = delete;
    EventListener& operator=(const EventListener&) = delete;

    const std::filesystem::path& Path() const { return path_; }

private:
    // An accepted connection whose message has not ended yet: read as its
    // bytes come, so that a sender that says nothing holds up nobody.
    struct Connection {
        winapi::UniqueFd fd;
        std::string bytes;
        std::unique_ptr<ui::DescriptorWatch> watch;  // ends before fd closes
    };

    EventListener(winapi::UniqueFd folderFd, winapi::UniqueFd fd, std::string name,
                  std::function<void(std::string_view)> onMessage);
    void AcceptWaiting();
    void ReadWaiting(uint64_t key);

    winapi::UniqueFd folderFd_;
    winapi::UniqueFd fd_;
    std::string name_;
    std::filesystem::path path_;
    std::function<void(std::string_view)> onMessage_;
    std::map<uint64_t, Connection> connections_;  // oldest first
    uint64_t lastKey_ = 0;
    std::unique_ptr<ui::DescriptorWatch> watch_;
};

}  // namespace viewserver
