/*
 * Serves prepared answers through a libsoup server attached to the main context of the thread that
 * creates it, so requests are taken only while that loop runs. OnRequest records each request,
 * then either parks it in held_ when its path is on hold or passes it to Serve, which looks up the
 * handler for exactly that path and copies its Response into the message. Page and ServeFolder
 * only register handlers through Handle. The members have no lock, so use the object from the
 * loop's own thread.
 */
#include "TestSite.h"

#include "ProgramInfo.h"
#include "Wait.h"

#include <libsoup/soup.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace testing_support {

TestSite::TestSite(int port, GTlsCertificate* certificate)
    : port_(port), secure_(certificate != nullptr) {
  server_ = soup_server_new("tls-certificate", certificate, nullptr);
  // A null path makes this the handler for every path. It keeps a bare pointer to the site, which
  // therefore must stay where it is.
  soup_server_add_handler(server_, nullptr, &TestSite::OnRequest, this, nullptr);
  GError* error = nullptr;
  const auto options = secure_ ? SOUP_SERVER_LISTEN_HTTPS : static_cast<SoupServerListenOptions>(0);
  GInetAddress* loopback = g_inet_address_new_loopback(G_SOCKET_FAMILY_IPV4);
  GSocketAddress* address = g_inet_socket_address_new(loopback, static_cast<guint16>(port));
  const gboolean listening = soup_server_listen(server_, address, options, &error);
  g_object_unref(address);
  g_object_unref(loopback);
  if (!listening) {
    const std::string reason = error != nullptr ? error->message : "unknown error";
    if (error != nullptr) {
      g_error_free(error);
    }
    // A constructor that throws runs no destructor, so the server is released here.
    g_object_unref(server_);
    throw std::runtime_error("The test site cannot listen on port " + std::to_string(port) + ": " +
                             reason);
  }
  // With port 0 the system chose one; it is read back so that Port and Url give the real number.
  if (port_ == 0) {
    GSList* uris = soup_server_get_uris(server_);
    port_ = g_uri_get_port(static_cast<GUri*>(uris->data));
    g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
  }
}

TestSite::~TestSite() {
  // Each held message carries a reference taken in OnRequest, which Release would otherwise have
  // dropped.
  for (auto& [path, messages] : held_) {
    for (auto& held : messages) {
      g_object_unref(held.first);
    }
  }
  soup_server_disconnect(server_);
  g_object_unref(server_);
}

int TestSite::OriginPort() {
  const std::string origin = program::SiteOrigin;
  return std::stoi(origin.substr(origin.rfind(':') + 1));
}

std::string TestSite::Url(const std::string& path) const {
  return std::string(secure_ ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_) + path;
}

void TestSite::Page(const std::string& path, const std::string& html) {
  // The page is captured by value, since the handler outlives this call.
  Handle(path, [html](const Request&) {
    Response response;
    response.body = html;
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
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    if (!entry.is_regular_file()) {
      continue;
    }
    // Files are read now, once; later changes in the folder do not show in the answers.
    std::ifstream file(entry.path(), std::ios::binary);
    std::stringstream content;
    content << file.rdbuf();
    std::string path = "/" + std::filesystem::relative(entry.path(), folder).string();
    // Only the name goes, the slash stays: "/sub/index.html" is served at "/sub/", and the top one
    // at "/".
    if (entry.path().filename() == "index.html") {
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
  handlers_[path] = std::move(handler);
}

// Holding a path twice adds it twice, but one Release removes both entries.
void TestSite::Hold(const std::string& path) { holding_.push_back(path); }

void TestSite::Release(const std::string& path) {
  std::erase(holding_, path);
  // Moved out first, so that a handler which calls Hold or Release cannot disturb the loop below.
  // A path with nothing held gives an empty list.
  auto messages = std::move(held_[path]);
  held_.erase(path);
  for (auto& [message, request] : messages) {
    // The answer must be complete before the message is unpaused, as libsoup may send it from then
    // on.
    Serve(message, request);
    soup_server_message_unpause(message);
    g_object_unref(message);
  }
}

int TestSite::CountOf(const std::string& path) const {
  return static_cast<int>(std::count_if(requests_.begin(), requests_.end(),
                                        [&](const Request& r) { return r.path == path; }));
}

bool TestSite::WaitForRequests(const std::string& path, int count,
                               std::chrono::milliseconds timeout) {
  return WaitUntil([&] { return CountOf(path) >= count; }, timeout);
}

void TestSite::OnRequest(SoupServer*, SoupServerMessage* message, const char* path, GHashTable*,
                         void* self) {
  auto& site = *static_cast<TestSite*>(self);
  GUri* uri = soup_server_message_get_uri(message);
  const char* query = g_uri_get_query(uri);
  const char* cookie =
      soup_message_headers_get_one(soup_server_message_get_request_headers(message), "Cookie");
  // Query and cookie may be null, which std::string must not be built from.
  Request request{soup_server_message_get_method(message), path, query ? query : "",
                  cookie ? cookie : "", std::chrono::steady_clock::now()};
  const char* authorization = soup_message_headers_get_one(
      soup_server_message_get_request_headers(message), "Authorization");
  request.authorization = authorization ? authorization : "";
  // Recorded before the look at holding_, so WaitForRequests also counts requests that are held
  // back.
  site.requests_.push_back(request);
  if (std::find(site.holding_.begin(), site.holding_.end(), request.path) != site.holding_.end()) {
    // The reference keeps the message alive until Release or the destructor; the pause keeps
    // libsoup from answering when this handler returns.
    g_object_ref(message);
    soup_server_message_pause(message);
    site.held_[request.path].emplace_back(message, request);
    return;
  }
  site.Serve(message, request);
}

void TestSite::Serve(SoupServerMessage* message, const Request& request) {
  const auto handler = handlers_.find(request.path);
  if (handler == handlers_.end()) {
    soup_server_message_set_status(message, 404, nullptr);
    return;
  }
  const Response response = handler->second(request);
  soup_server_message_set_status(message, static_cast<guint>(response.status), nullptr);
  auto* headers = soup_server_message_get_response_headers(message);
  for (const auto& [name, value] : response.headers) {
    soup_message_headers_append(headers, name.c_str(), value.c_str());
  }
  // The body belongs to a local Response, so libsoup has to take its own copy.
  soup_server_message_set_response(message, response.contentType.c_str(), SOUP_MEMORY_COPY,
                                   response.body.data(), response.body.size());
}

}  // namespace testing_support
