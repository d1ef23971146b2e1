#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

typedef struct _SoupServer SoupServer;
typedef struct _SoupServerMessage SoupServerMessage;
typedef struct _GTlsCertificate GTlsCertificate;
typedef struct _GHashTable GHashTable;

namespace testing_support {

// A small web site served on 127.0.0.1 from the test's own main loop, on the
// port of the origin the program was built for (or another one).
class TestSite {
 public:
  struct Request {
    std::string method;
    std::string path;
    std::string query;
    std::string cookie;
    std::chrono::steady_clock::time_point at;
    std::string authorization = {};
  };
  struct Response {
    int status = 200;
    std::string contentType = "text/html; charset=utf-8";
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;
  };
  using Handler = std::function<Response(const Request&)>;

  // Listens on the build's origin port unless another port is given (0: any
  // free one); with a certificate it speaks HTTPS.
  explicit TestSite(int port = OriginPort(), GTlsCertificate* certificate = nullptr);
  TestSite(const TestSite&) = delete;
  TestSite& operator=(const TestSite&) = delete;
  ~TestSite();

  // A page that is never kept in a cache, so every visit reaches the site.
  void Page(const std::string& path, const std::string& html);
  void Handle(const std::string& path, Handler handler);
  // Serves every file below the folder at its relative path, a folder's
  // index.html at the folder's path; like Page, never cached.
  void ServeFolder(const std::string& folder);
  // Holds back the answers to a path until Release is called.
  void Hold(const std::string& path);
  void Release(const std::string& path);

  const std::vector<Request>& Requests() const { return requests_; }
  int CountOf(const std::string& path) const;
  [[nodiscard]] bool WaitForRequests(const std::string& path, int count,
                                     std::chrono::milliseconds timeout);
  void ClearRequests() { requests_.clear(); }

  int Port() const { return port_; }
  std::string Url(const std::string& path) const;

  static int OriginPort();

 private:
  static void OnRequest(SoupServer*, SoupServerMessage* message, const char* path, GHashTable*,
                        void* self);
  void Serve(SoupServerMessage* message, const Request& request);

  SoupServer* server_ = nullptr;
  int port_;
  bool secure_;
  std::map<std::string, Handler> handlers_;
  std::map<std::string, std::vector<std::pair<SoupServerMessage*, Request>>> held_;
  std::vector<std::string> holding_;
  std::vector<Request> requests_;
};

}  // namespace testing_support
