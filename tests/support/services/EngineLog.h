#pragma once

#include "TempFolder.h"

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testing_support {

// What the engine says of itself as it works: its release log, which Debian's
// build sends to the system journal (a datagram socket at
// /run/systemd/journal/socket), here received by the test. The program is
// started under Wrapper(), which puts this log's socket where the journal's
// would be in a mount namespace of the program's own, for it and all the
// processes it starts, the sandboxed web processes among them. Needs root,
// for the mount.
class EngineLog {
 public:
  EngineLog();
  EngineLog(const EngineLog&) = delete;
  EngineLog& operator=(const EngineLog&) = delete;
  ~EngineLog();

  // The variable of the program's environment that names the engine's
  // channels to log, comma-separated, as "Process,MemoryPressure".
  static constexpr const char* kChannels = "WEBKIT_DEBUG";

  // The command to run the program under.
  std::vector<std::string> Wrapper() const;
  // How many messages so far hold the text.
  int Count(const std::string& text) const;
  std::vector<std::string> Messages() const;

 private:
  void Receive();

  TempFolder folder_;
  int socket_ = -1;
  std::atomic<bool> stopping_{false};
  mutable std::mutex mutex_;
  std::vector<std::string> messages_;
  std::thread thread_;
};

}  // namespace testing_support
