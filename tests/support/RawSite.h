#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace testing_support {

// A web site on 127.0.0.1 answered at the socket level, so that it can
// misbehave as a failing service does: answer late, reset the connection or
// stop halfway through a page, or send what is not HTTP. Connections are
// served on threads of its own, so it goes on answering while the test's
// main loop is busy (sending a storm of input, say). One answer per
// connection; every connection is closed after it.
class RawSite {
 public:
  using Clock = std::chrono::steady_clock;

  enum class Fault {
    None,
    // Nothing for kSlowAnswer, then the page.
    Slow,
    // Half the page, then a TCP reset.
    ResetMidPage,
    // Half the page of the length announced, then the connection closed.
    Truncated,
    // A status line that is not HTTP.
    MalformedStatus,
    // A good chunk with half the page, then a chunk size that is no number.
    MalformedChunks,
  };

  struct Request {
    std::string path;
    std::string query;
    // When its connection came in: a busy site's backlog does not count.
    Clock::time_point at;
  };

  static constexpr std::chrono::seconds kSlowAnswer{10};

  // Listens on the build's origin port unless another one is given.
  explicit RawSite(int port);
  RawSite();
  RawSite(const RawSite&) = delete;
  RawSite& operator=(const RawSite&) = delete;
  // Stops listening, cuts short any slow answer, and waits for its threads.
  ~RawSite();

  // A page, never cached. Faults apply to pages; any other path is
  // answered "204 No Content" (a beacon a page sends).
  void Page(const std::string& path, const std::string& html);
  // From now on, for the next answers.
  void SetFault(Fault fault);
  // Every answer waits this long first, as a busy service does.
  void SetDelay(std::chrono::milliseconds delay);

  std::vector<Request> Requests() const;
  int CountOf(const std::string& path) const;
  // Runs the test's main loop until the path was asked for count times.
  [[nodiscard]] bool WaitForRequests(const std::string& path, int count,
                                     std::chrono::milliseconds timeout) const;
  // The first request for the path made at or after the moment.
  std::optional<Request> FirstAfter(const std::string& path, Clock::time_point moment) const;

 private:
  void AcceptLoop();
  void WorkLoop();
  void Answer(int connection, Clock::time_point accepted);
  void SendPage(int connection, const std::string& html, Fault fault);
  // Waits unless the site is stopping; returns whether to go on.
  bool Sleep(std::chrono::milliseconds duration);

  static constexpr int kWorkers = 32;

  int listener_ = -1;
  int wakeup_[2] = {-1, -1};
  std::atomic<bool> stopping_{false};
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::pair<int, Clock::time_point>> waiting_;
  std::map<std::string, std::string> pages_;
  Fault fault_ = Fault::None;
  std::chrono::milliseconds delay_{0};
  std::vector<Request> requests_;
  std::thread acceptor_;
  std::vector<std::thread> workers_;
};

}  // namespace testing_support
