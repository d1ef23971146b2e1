#pragma once

#include "platform/glib/GLibPtr.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

typedef struct _SoupServer SoupServer;
typedef struct _SoupServerMessage SoupServerMessage;
typedef struct _GTlsCertificate GTlsCertificate;
typedef struct _GHashTable GHashTable;
typedef struct _GMainContext GMainContext;
typedef struct _GSocket GSocket;

namespace testing_support {

// A small web site on 127.0.0.1, on the port of the origin the program was
// built for (or another one), that can also misbehave as a failing service
// does: answer late, reset the connection or stop halfway through a page,
// hold a download open, or send what is not HTTP. It serves from a thread
// of its own, so that it goes on answering while the test's main loop is
// busy (sending a storm of input, say); handlers therefore run on that
// thread and must keep to what they own.
class TestSite {
 public:
  using Clock = std::chrono::steady_clock;

  enum class Fault {
    None,
    // Nothing for kSlowAnswer, then the answer.
    Slow,
    // Half the body, then a TCP reset.
    ResetMidPage,
    // Half the body of the length announced, then the connection closed,
    // as announced: what came may pass for all of it.
    Truncated,
    // Half the body of the length announced, then the connection closed
    // unannounced: a download that fails.
    Interrupted,
    // Half the body of the length announced, then the connection held open
    // until the site goes: a download that runs until it is cancelled.
    Stalled,
    // A status line that is not HTTP.
    MalformedStatus,
    // A good chunk with half the body, then a chunk size that is no number.
    MalformedChunks,
  };

  struct Request {
    std::string method;
    std::string path;
    std::string query;
    std::string cookie;
    // When it came in: the site takes requests in as they come.
    Clock::time_point at;
    std::string authorization = {};
    // What a form sent by POST carries.
    std::string body = {};

    // The query's fields, name to value, as the page wrote them.
    std::map<std::string, std::string> Fields() const;
  };
  struct Response {
    int status = 200;
    std::string contentType = "text/html; charset=utf-8";
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;
    // This answer's own fault; with None, the site's (SetFault) applies.
    Fault fault = Fault::None;
  };
  using Handler = std::function<Response(const Request&)>;

  static constexpr std::chrono::seconds kSlowAnswer{10};

  // Listens on the build's origin port unless another port is given (0: any
  // free one); with a certificate it speaks HTTPS.
  explicit TestSite(int port = OriginPort(), GTlsCertificate* certificate = nullptr);
  TestSite(const TestSite&) = delete;
  TestSite& operator=(const TestSite&) = delete;
  // Stops listening, cuts short every answer still to come, and waits for
  // its thread.
  ~TestSite();

  // A page that is never kept in a cache, so every visit reaches the site.
  void Page(const std::string& path, const std::string& html);
  // Any other path is answered "404 Not Found".
  void Handle(const std::string& path, Handler handler);
  // A file of 1 MiB that the pane cannot show, a download, its whole size
  // announced and half of it sent; then, as the fault says, the connection
  // held open (Stalled: a download under way until it is cancelled) or
  // closed (Interrupted: one that fails).
  void ServeUnfinishedFile(const std::string& path, Fault fault);
  // Serves every file below the folder at its relative path, a folder's
  // index.html at the folder's path; like Page, never cached.
  void ServeFolder(const std::string& folder);
  // Holds back the answers to a path until Release is called.
  void Hold(const std::string& path);
  void Release(const std::string& path);
  // From now on, for the next answers to the paths it serves.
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
  void ClearRequests();

  int Port() const { return port_; }
  std::string Url(const std::string& path) const;

  static int OriginPort();

 private:
  using MessagePtr = platform::GObjectPtr<SoupServerMessage>;

  // On the site's thread from here on.
  void Run(GTlsCertificate* certificate, int port, std::promise<std::string>& started);
  std::string Listen(GTlsCertificate* certificate, int port);
  void StopServing();
  static void OnRequest(SoupServer*, SoupServerMessage* message, const char* path, GHashTable*,
                        void* self);
  // `paused`: the message was held back, and is to go on once answered.
  void Answer(SoupServerMessage* message, const Request& request, bool paused);
  void Send(SoupServerMessage* message, const Response& response, Fault fault, bool paused);
  // Holds the message back and runs `then` after the time.
  void Later(SoupServerMessage* message, std::chrono::milliseconds delay,
             std::function<void(SoupServerMessage*)> then);

  std::atomic<bool> stopping_{false};
  int port_;
  bool secure_;
  platform::CPtr<GMainContext, g_main_context_unref> context_;
  std::thread thread_;

  // What the test sets and reads, from its own thread.
  mutable std::mutex mutex_;
  std::map<std::string, Handler> handlers_;
  std::vector<std::string> holding_;
  Fault fault_ = Fault::None;
  std::chrono::milliseconds delay_{0};
  std::vector<Request> requests_;

  // The site's thread's own.
  platform::GObjectPtr<SoupServer> server_;
  std::map<std::string, std::vector<std::pair<MessagePtr, Request>>> held_;
  std::set<unsigned int> timers_;
  std::vector<platform::GObjectPtr<GSocket>> stalled_;
};

}  // namespace testing_support
