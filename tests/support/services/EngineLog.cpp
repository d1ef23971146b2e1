/*
 * Catches what a program writes to the system journal, so that a test can search it. The
 * constructor binds a datagram socket and then starts a thread that stores each datagram as
 * "channel: message". Wrapper returns the command prefix under which the program finds this socket
 * in place of the journal's. The thread and the readers share messages_ under mutex_.
 */
#include "EngineLog.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <stdexcept>

namespace testing_support {

namespace {

// Where the system journal listens, and the folder that is bound over its
// parent in the program's mount namespace.
constexpr const char* kSystemFolder = "/run/systemd";
// Relative, because it must lead to the socket both in folder_ and, once that is bound there,
// under kSystemFolder.
constexpr const char* kSocket = "journal/socket";
// Datagrams of the journal's native protocol: "FIELD=value" lines.
constexpr std::size_t kLargestDatagram = 64 * 1024;
// Also about the longest the destructor waits for an idle thread.
constexpr int kPollMs = 100;

// Matches at the start of a line and with the "=", so "MESSAGE" doesn't find "MESSAGE_ID=". In
// "PRIORITY=6\nMESSAGE=hi", the search moves on to index 11 and returns "hi". A missing field
// gives an empty string.
std::string Field(const std::string& datagram, const std::string& name) {
  const std::string key = name + "=";
  std::size_t start = 0;
  while (start < datagram.size()) {
    std::size_t end = datagram.find('\n', start);
    if (end == std::string::npos) {
      end = datagram.size();
    }
    if (datagram.compare(start, key.size(), key) == 0) {
      return datagram.substr(start + key.size(), end - start - key.size());
    }
    start = end + 1;
  }
  return "";
}

}  // namespace

EngineLog::EngineLog() {
  const auto path = folder_.Path() / kSocket;
  std::filesystem::create_directories(path.parent_path());
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.string().size() >= sizeof address.sun_path) {
    throw std::runtime_error("The engine log's socket path is too long: " + path.string());
  }
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  socket_ = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (socket_ < 0 ||
      bind(socket_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    throw std::runtime_error("Cannot listen for the engine's log at " + path.string() + ": " +
                             std::strerror(errno));
  }
  thread_ = std::thread([this] { Receive(); });
}

EngineLog::~EngineLog() {
  stopping_ = true;
  // Joined before the socket is closed, so the thread never polls a closed descriptor.
  thread_.join();
  close(socket_);
}

// The caller appends the program and its arguments, which become "$@"; the folder, first after the
// script, is "$0". Private propagation keeps the mount from the rest of the system, and exec keeps
// the process id.
std::vector<std::string> EngineLog::Wrapper() const {
  return {"unshare",
          "--mount",
          "--propagation",
          "private",
          "--",
          "sh",
          "-c",
          std::string("mount --bind \"$0\" ") + kSystemFolder + " && exec \"$@\"",
          folder_.Path().string()};
}

int EngineLog::Count(const std::string& text) const {
  const std::lock_guard lock(mutex_);
  return static_cast<int>(std::ranges::count_if(messages_, [&](const std::string& message) {
    return message.find(text) != std::string::npos;
  }));
}

std::vector<std::string> EngineLog::Messages() const {
  const std::lock_guard lock(mutex_);
  return messages_;
}

void EngineLog::Receive() {
  std::string datagram(kLargestDatagram, '\0');
  while (!stopping_) {
    pollfd ready{socket_, POLLIN, 0};
    if (poll(&ready, 1, kPollMs) <= 0) {
      continue;  // Nothing yet; the flag is looked at again.
    }
    const ssize_t size = recv(socket_, datagram.data(), datagram.size(), 0);
    if (size <= 0) {
      continue;  // A datagram that did not come whole says nothing.
    }
    // Copies only the bytes just received; the buffer may still hold the end of a longer, earlier
    // datagram.
    const std::string received = datagram.substr(0, static_cast<std::size_t>(size));
    const std::lock_guard lock(mutex_);
    messages_.push_back(Field(received, "WEBKIT_CHANNEL") + ": " + Field(received, "MESSAGE"));
  }
}

}  // namespace testing_support
