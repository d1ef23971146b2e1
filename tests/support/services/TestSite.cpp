/*
 * Serves HTTP or HTTPS on a loopback port from a thread with a main context of its own, answering
 * each path with the handler the test gave for it. OnRequest records a request and passes it on at
 * once, after a delay or on Release; Answer then runs the handler and picks the fault, and Send
 * writes the response. The handlers, records, holds, fault and delay are shared between threads
 * under the mutex. Held messages, timers and stalled sockets have no lock, as they belong to the
 * site's thread alone.
 */
#include "TestSite.h"

#include "ProgramInfo.h"
#include "Wait.h"

#include <libsoup/soup.h>
#include <sys/socket.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace testing_support {

namespace {

// A raw answer's write gives up after this long: the engine may have
// stopped reading.
constexpr guint kWriteTimeoutSeconds = 5;

std::string Hex(std::size_t value) {
  char text[32];
  std::snprintf(text, sizeof text, "%zx", value);
  return text;
}

// The status line and headers of a response written by hand, and how its
// body is framed. With "Connection: close" the engine may take an early end
// of the connection for the end of the body; without, it is a failure.
std::string Head(const TestSite::Response& response, const std::string& framing,
                 bool announceClose = true) {
  std::string head = "HTTP/1.1 " + std::to_string(response.status) + " " +
                     soup_status_get_phrase(static_cast<guint>(response.status)) +
                     "\r\nContent-Type: " + response.contentType + "\r\n" +
                     (announceClose ? "Connection: close\r\n" : "");
  for (const auto& [name, value] : response.headers) {
    head.append(name).append(": ").append(value).append("\r\n");
  }
  // The framing brings its own line end, so the last one here makes the blank line that ends the
  // headers.
  return head + framing + "\r\n";
}

void FreeUris(GSList* uris) {
  g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
}

void WriteAll(GSocket* socket, const std::string& data) {
  std::size_t sent = 0;
  // One send may take only part of the data, so the loop goes on from the first byte not yet sent.
  while (sent < data.size()) {
    const gssize n =
        g_socket_send(socket, data.data() + sent, data.size() - sent, nullptr, nullptr);
    if (n <= 0) {
      return;  // The engine has given up on the answer already: nothing more to send.
    }
    sent += static_cast<std::size_t>(n);
  }
}

}  // namespace

// Splits the query without decoding it: "a=1&b&a=2" gives only a = "2", since an item without "="
// is skipped and a later duplicate replaces the earlier one. Only the first "=" divides, so
// "x=1=2" gives x = "1=2".
std::map<std::string, std::string> TestSite::Request::Fields() const {
  std::map<std::string, std::string> fields;
  std::istringstream items(query);
  std::string item;
  while (std::getline(items, item, '&')) {
    const auto equals = item.find('=');
    if (equals != std::string::npos) {
      fields[item.substr(0, equals)] = item.substr(equals + 1);
    }
  }
  return fields;
}

TestSite::TestSite(int port, GTlsCertificate* certificate)
    : port_(port), secure_(certificate != nullptr), context_(g_main_context_new()) {
  std::promise<std::string> started;
  auto failure = started.get_future();
  thread_ = std::thread([&, certificate] { Run(certificate, port, started); });
  // Blocks until the site's thread has tried to listen; an empty reason means that it does.
  const std::string reason = failure.get();
  if (!reason.empty()) {
    // The destructor does not run when the constructor throws, and a std::thread destroyed while
    // joinable ends the process.
    thread_.join();
    throw std::runtime_error("The test site cannot listen on port " + std::to_string(port) + ": " +
                             reason);
  }
}

TestSite::~TestSite() {
  // The flag is set before the wakeup, so that the loop, roused from a blocking iteration, finds
  // it set.
  stopping_ = true;
  g_main_context_wakeup(context_.get());
  thread_.join();
}

void TestSite::Run(GTlsCertificate* certificate, int port, std::promise<std::string>& started) {
  // The server attaches its sources to the thread's default context when it starts to listen, so
  // this comes before Listen.
  g_main_context_push_thread_default(context_.get());
  const std::string failure = Listen(certificate, port);
  // The promise belongs to the constructor, which returns once it is set.
  started.set_value(failure);
  if (failure.empty()) {
    while (!stopping_) {
      g_main_context_iteration(context_.get(), TRUE);
    }
  }
  StopServing();
  g_main_context_pop_thread_default(context_.get());
}

std::string TestSite::Listen(GTlsCertificate* certificate, int port) {
  server_.reset(SOUP_SERVER(soup_server_new("tls-certificate", certificate, nullptr)));
  // With no path, this one callback gets the requests for all paths; the choice by path is made in
  // Answer.
  soup_server_add_handler(server_.get(), nullptr, &TestSite::OnRequest, this, nullptr);
  const auto loopback = platform::AdoptGObject(g_inet_address_new_loopback(G_SOCKET_FAMILY_IPV4));
  const auto address =
      platform::AdoptGObject(g_inet_socket_address_new(loopback.get(), static_cast<guint16>(port)));
  const auto options = secure_ ? SOUP_SERVER_LISTEN_HTTPS : static_cast<SoupServerListenOptions>(0);
  GError* failure = nullptr;
  if (!soup_server_listen(server_.get(), address.get(), options, &failure)) {
    const platform::ErrorPtr error(failure);
    return error ? error->message : "unknown error";
  }
  // Port 0 lets the system choose a free port. It is read back before the constructor returns, so
  // Url gives the real one from the start.
  if (port_ == 0) {
    const platform::CPtr<GSList, FreeUris> uris(soup_server_get_uris(server_.get()));
    port_ = g_uri_get_port(static_cast<GUri*>(uris->data));
  }
  return "";
}

void TestSite::StopServing() {
  // Timers go first: destroying a source frees its message without running its callback, so no
  // delayed answer starts while the server is taken down.
  for (const guint timer : timers_) {
    if (GSource* source = g_main_context_find_source_by_id(context_.get(), timer)) {
      g_source_destroy(source);
    }
  }
  timers_.clear();
  held_.clear();
  for (const auto& socket : stalled_) {
    g_socket_close(socket.get(), nullptr);
  }
  stalled_.clear();
  if (server_) {
    soup_server_disconnect(server_.get());
    server_.reset();
  }
  // What the engine's closed connections leave to do.
  while (g_main_context_iteration(context_.get(), FALSE)) {
  }
}

int TestSite::OriginPort() {
  const std::string origin = program::SiteOrigin;
  return std::stoi(origin.substr(origin.rfind(':') + 1));
}

std::string TestSite::Url(const std::string& path) const {
  return std::string(secure_ ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_) + path;
}

void TestSite::Page(const std::string& path, const std::string& html) {
  Handle(path, [html](const Request&) {
    Response response;
    response.body = html;
    // Without a stored copy to use, the engine asks the site again at each load, and the request
    // is recorded.
    response.headers.emplace_back("Cache-Control", "no-store");
    return response;
  });
}

void TestSite::ServeFolder(const std::string& folder) {
  const std::map<std::string, std::string> types = {{".html", "text/html; charset=utf-8"},
                                                    {".htm", "text/html; charset=utf-8"},
                                                    {".css", "text/css"},
                                                    {".js", "text/javascript"},
                                                    {".png", "image/png"}};
  // The files are read now and kept in their handlers, so later changes in the folder are not
  // served.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    if (!entry.is_regular_file()) {
      continue;
    }
    std::ifstream file(entry.path(), std::ios::binary);
    std::stringstream content;
    content << file.rdbuf();
    std::string path = "/" + std::filesystem::relative(entry.path(), folder).string();
    if (entry.path().filename() == "index.html") {
      // An index page is served under its folder's path alone: "sub/index.html" becomes "/sub/",
      // and "/sub/index.html" gets no handler.
      path.erase(path.size() - std::string("index.html").size());
    }
    const auto type = types.find(entry.path().extension().string());
    Response response;
    response.body = content.str();
    response.contentType = type != types.end() ? type->second : "application/octet-stream";
    response.headers.emplace_back("Cache-Control", "no-store");
    Handle(path, [response](const Request&) { return response; });
  }
}

void TestSite::Handle(const std::string& path, Handler handler) {
  std::lock_guard lock(mutex_);
  // A second handler for the same path replaces the first.
  handlers_[path] = std::move(handler);
}

void TestSite::ServeUnfinishedFile(const std::string& path, Fault fault) {
  Handle(path, [fault](const Request&) {
    Response response;
    response.contentType = "application/octet-stream";
    response.body = std::string(std::size_t{1024} * 1024, 'z');
    response.fault = fault;
    return response;
  });
}

void TestSite::Hold(const std::string& path) {
  std::lock_guard lock(mutex_);
  holding_.push_back(path);
}

void TestSite::Release(const std::string& path) {
  {
    std::lock_guard lock(mutex_);
    // Drops every hold on the path, however many there are. It is done before the task is queued:
    // a request that still saw the hold is filed in held_ on the site's thread before the task
    // runs there, and a later one is answered directly, so none is left behind.
    std::erase(holding_, path);
  }
  // The held answers belong to the site's thread.
  auto* task = new std::function<void()>([this, path] {
    // The messages are moved out and the entry erased first, so the loop does not depend on held_
    // while handlers run.
    auto messages = std::move(held_[path]);
    held_.erase(path);
    for (auto& [message, request] : messages) {
      Answer(message.get(), request, true);
    }
  });
  // Called from the test's thread, this queues the task for the site's loop. The last function
  // frees the task once its source is gone, run or not.
  g_main_context_invoke_full(
      context_.get(), G_PRIORITY_DEFAULT,
      [](gpointer run) -> gboolean {
        (*static_cast<std::function<void()>*>(run))();
        return G_SOURCE_REMOVE;
      },
      task, [](gpointer run) { delete static_cast<std::function<void()>*>(run); });
}

void TestSite::SetFault(Fault fault) {
  std::lock_guard lock(mutex_);
  fault_ = fault;
}

void TestSite::SetDelay(std::chrono::milliseconds delay) {
  std::lock_guard lock(mutex_);
  delay_ = delay;
}

std::vector<TestSite::Request> TestSite::Requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

void TestSite::ClearRequests() {
  std::lock_guard lock(mutex_);
  requests_.clear();
}

int TestSite::CountOf(const std::string& path) const {
  std::lock_guard lock(mutex_);
  return static_cast<int>(std::count_if(requests_.begin(), requests_.end(),
                                        [&](const Request& r) { return r.path == path; }));
}

bool TestSite::WaitForRequests(const std::string& path, int count,
                               std::chrono::milliseconds timeout) const {
  return WaitUntil([&] { return CountOf(path) >= count; }, timeout);
}

std::optional<TestSite::Request> TestSite::FirstAfter(const std::string& path,
                                                      Clock::time_point moment) const {
  std::lock_guard lock(mutex_);
  for (const auto& request : requests_) {
    // Requests are recorded as they arrive, so the first match is the earliest.
    if (request.path == path && request.at >= moment) {
      return request;
    }
  }
  return std::nullopt;
}

namespace {

std::string BodyOf(SoupServerMessage* message) {
  SoupMessageBody* body = soup_server_message_get_request_body(message);
  if (body == nullptr) {
    return "";
  }
  const platform::CPtr<GBytes, g_bytes_unref> bytes(soup_message_body_flatten(body));
  gsize size = 0;
  const auto* data = static_cast<const char*>(g_bytes_get_data(bytes.get(), &size));
  return data != nullptr ? std::string(data, size) : "";
}

}  // namespace

void TestSite::OnRequest(SoupServer*, SoupServerMessage* message, const char* path, GHashTable*,
                         void* self) {
  auto& site = *static_cast<TestSite*>(self);
  GUri* uri = soup_server_message_get_uri(message);
  const char* query = g_uri_get_query(uri);
  auto* headers = soup_server_message_get_request_headers(message);
  const char* cookie = soup_message_headers_get_one(headers, "Cookie");
  const char* authorization = soup_message_headers_get_one(headers, "Authorization");
  // The values go to Request by position, so their order matters; an absent query or header
  // becomes an empty string.
  Request request{soup_server_message_get_method(message),
                  path,
                  query ? query : "",
                  cookie ? cookie : "",
                  Clock::now(),
                  authorization ? authorization : "",
                  BodyOf(message)};
  bool held = false;
  std::chrono::milliseconds delay{0};
  {
    std::lock_guard lock(site.mutex_);
    // Recorded before it is answered, so a test can wait for a held or delayed request while the
    // engine still waits for the answer.
    site.requests_.push_back(request);
    held =
        std::find(site.holding_.begin(), site.holding_.end(), request.path) != site.holding_.end();
    delay = site.delay_;
  }
  // A hold takes precedence over the delay, and a released request is answered without it.
  if (held) {
    // Unless paused, the message would be sent as it stands once this callback returns.
    soup_server_message_pause(message);
    site.held_[request.path].emplace_back(platform::RetainGObject(message), request);
  } else if (delay.count() > 0) {
    site.Later(message, delay,
               [&site, request](SoupServerMessage* later) { site.Answer(later, request, true); });
  } else {
    site.Answer(message, request, false);
  }
}

// Pauses the message and runs the function on the site's thread after the delay. The function must
// finish the message itself, so both callers pass paused as true to Answer or Send.
void TestSite::Later(SoupServerMessage* message, std::chrono::milliseconds delay,
                     std::function<void(SoupServerMessage*)> then) {
  soup_server_message_pause(message);
  struct Timer {
    TestSite* site;
    MessagePtr message;
    std::function<void(SoupServerMessage*)> then;
    guint id = 0;
  };
  auto* timer = new Timer{this, platform::RetainGObject(message), std::move(then)};
  GSource* source = g_timeout_source_new(static_cast<guint>(delay.count()));
  g_source_set_callback(
      source,
      [](gpointer data) -> gboolean {
        auto& timer = *static_cast<Timer*>(data);
        // The id is removed before the function runs, which may start another timer: a delayed
        // request whose answer is Slow waits twice.
        timer.site->timers_.erase(timer.id);
        timer.then(timer.message.get());
        return G_SOURCE_REMOVE;
      },
      timer, [](gpointer data) { delete static_cast<Timer*>(data); });
  // The id is set after the source is attached, which is in time because the callback runs on this
  // same thread, from its loop.
  timer->id = g_source_attach(source, context_.get());
  timers_.insert(timer->id);
  g_source_unref(source);
}

void TestSite::Answer(SoupServerMessage* message, const Request& request, bool paused) {
  Handler handler;
  Fault siteFault = Fault::None;
  {
    std::lock_guard lock(mutex_);
    const auto found = handlers_.find(request.path);
    if (found != handlers_.end()) {
      // The handler is copied so that it runs without the lock: it may then call the site's own
      // methods, and the test may replace it meanwhile.
      handler = found->second;
    }
    siteFault = fault_;
  }
  // A path without a handler gets a plain 404, whatever fault is set for the site.
  if (!handler) {
    soup_server_message_set_status(message, SOUP_STATUS_NOT_FOUND, nullptr);
    if (paused) {
      soup_server_message_unpause(message);
    }
    return;
  }
  const Response response = handler(request);
  // The response's own fault beats the site's: a Truncated response on a site set to Slow is cut
  // short, with no wait.
  const Fault fault = response.fault != Fault::None ? response.fault : siteFault;
  if (fault == Fault::Slow) {
    // The late answer is sent whole, with no fault. The response is captured by value, as this one
    // is gone by then.
    Later(message, kSlowAnswer,
          [this, response](SoupServerMessage* later) { Send(later, response, Fault::None, true); });
    return;
  }
  Send(message, response, fault, paused);
}

void TestSite::Send(SoupServerMessage* message, const Response& response, Fault fault,
                    bool paused) {
  if (fault == Fault::None) {
    soup_server_message_set_status(message, static_cast<guint>(response.status), nullptr);
    auto* headers = soup_server_message_get_response_headers(message);
    for (const auto& [name, value] : response.headers) {
      soup_message_headers_append(headers, name.c_str(), value.c_str());
    }
    // Copied, because the server writes the body after this function has returned.
    soup_server_message_set_response(message, response.contentType.c_str(), SOUP_MEMORY_COPY,
                                     response.body.data(), response.body.size());
    if (paused) {
      soup_server_message_unpause(message);
    }
    return;
  }
  // The rest is written by hand on the connection's socket (plain HTTP:
  // faults are for sites without a certificate), taken from the server.
  const auto socket = platform::RetainGObject(soup_server_message_get_socket(message));
  // The server no longer handles the connection after this, so the message needs no unpausing.
  const auto stream = platform::AdoptGObject(soup_server_message_steal_connection(message));
  // On a non-blocking socket a full buffer would make a send fail, which WriteAll takes for the
  // engine having given up.
  g_socket_set_blocking(socket.get(), TRUE);
  g_socket_set_timeout(socket.get(), kWriteTimeoutSeconds);
  if (fault == Fault::ResetMidPage) {
    // A zero linger time makes the close send RST instead of FIN.
    const linger reset{1, 0};
    setsockopt(g_socket_get_fd(socket.get()), SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
  }
  const std::string& body = response.body;
  const std::string firstHalf = body.substr(0, body.size() / 2);
  // The whole body's length is announced though only half is sent: for ServeUnfinishedFile, 524288
  // of 1048576 bytes.
  const std::string length = "Content-Length: " + std::to_string(body.size()) + "\r\n";
  switch (fault) {
    case Fault::None:
    // Neither gets this far: None has returned above, and Answer turns Slow into a delayed None.
    case Fault::Slow:
      break;
    // These two send the same bytes and differ in how the socket closes, through the linger time
    // set above.
    case Fault::ResetMidPage:
    case Fault::Truncated:
      WriteAll(socket.get(), Head(response, length) + firstHalf);
      break;
    // Without "Connection: close" the missing half counts as a failure. Interrupted then closes
    // the socket, while Stalled leaves it open.
    case Fault::Interrupted:
    case Fault::Stalled:
      WriteAll(socket.get(), Head(response, length, false) + firstHalf);
      break;
    case Fault::MalformedStatus:
      WriteAll(socket.get(), "HTTP/1.1 OK fine\r\n\x01\x02 not a header\r\n\r\n" + body);
      break;
    case Fault::MalformedChunks:
      // The first chunk is sound and the next size is not a number: a body of 40 bytes sends "14",
      // the hex of 20, then 20 bytes, then the bad size line.
      WriteAll(socket.get(), Head(response, "Transfer-Encoding: chunked\r\n") +
                                 Hex(firstHalf.size()) + "\r\n" + firstHalf +
                                 "\r\nzz-not-a-size\r\n" + body.substr(firstHalf.size()));
      break;
  }
  if (fault == Fault::Stalled) {
    // This reference keeps the socket open after the stream is released, so the engine goes on
    // waiting until StopServing closes it.
    stalled_.push_back(platform::RetainGObject(socket.get()));
    return;
  }
  g_socket_close(socket.get(), nullptr);
}

}  // namespace testing_support
