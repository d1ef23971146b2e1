/*
 * Answers HTTP requests over a raw GIO socket service with a 200 response whose body is meant to
 * be shorter than its Content-Length. The constructor binds and starts the service, so Url() holds
 * a usable port once it returns; a connection is then handed over by the "incoming" signal while
 * the main loop runs, and is read and answered there in one blocking go. Connections to be left
 * open are kept in held_ until the destructor closes them.
 */
#include "PartialDownloadSite.h"

#include <gio/gio.h>

#include <stdexcept>

namespace testing_support {

PartialDownloadSite::PartialDownloadSite(Ending ending, std::string fileName, std::size_t size,
                                         std::size_t sent, int port)
    : ending_(ending), fileName_(std::move(fileName)), size_(size), sent_(sent) {
  service_ = g_socket_service_new();
  GInetAddress* loopback = g_inet_address_new_loopback(G_SOCKET_FAMILY_IPV4);
  GSocketAddress* address = g_inet_socket_address_new(loopback, static_cast<guint16>(port));
  GSocketAddress* bound = nullptr;
  GError* error = nullptr;
  const gboolean listening =
      g_socket_listener_add_address(G_SOCKET_LISTENER(service_), address, G_SOCKET_TYPE_STREAM,
                                    G_SOCKET_PROTOCOL_TCP, nullptr, &bound, &error);
  g_object_unref(address);
  g_object_unref(loopback);
  if (!listening) {
    // The text is copied before its GError is freed, and the service is released here because no
    // destructor runs for a constructor that throws.
    const std::string reason = error->message;
    g_error_free(error);
    g_object_unref(service_);
    throw std::runtime_error("The partial download site cannot listen: " + reason);
  }
  // For port 0 the system picks the number, so Url() needs the one really bound.
  port_ = g_inet_socket_address_get_port(G_INET_SOCKET_ADDRESS(bound));
  g_object_unref(bound);
  g_signal_connect(service_, "incoming", G_CALLBACK(&PartialDownloadSite::OnIncoming), this);
  g_socket_service_start(service_);
}

PartialDownloadSite::~PartialDownloadSite() {
  g_socket_service_stop(service_);
  g_socket_listener_close(G_SOCKET_LISTENER(service_));
  g_signal_handlers_disconnect_by_data(service_, this);
  g_object_unref(service_);
  for (GSocketConnection* connection : held_) {
    g_io_stream_close(G_IO_STREAM(connection), nullptr, nullptr);
    g_object_unref(connection);
  }
}

std::string PartialDownloadSite::Url() const {
  return "http://127.0.0.1:" + std::to_string(port_) + "/files/" + fileName_;
}

int PartialDownloadSite::OnIncoming(GSocketService*, GSocketConnection* connection, GObject*,
                                    void* self) {
  static_cast<PartialDownloadSite*>(self)->Answer(connection);
  return TRUE;
}

void PartialDownloadSite::Answer(GSocketConnection* connection) {
  // The engine sends its whole request at once; reading it blocks only as
  // long as that takes.
  GInputStream* in = g_io_stream_get_input_stream(G_IO_STREAM(connection));
  std::string request;
  char buffer[4096];
  while (request.find("\r\n\r\n") == std::string::npos) {
    const gssize read = g_input_stream_read(in, buffer, sizeof buffer, nullptr, nullptr);
    if (read <= 0) {
      return;
    }
    request.append(buffer, static_cast<std::size_t>(read));
  }
  // With size 1000 and sent 100 the client is promised 1000 bytes, gets 100 and still waits for
  // 900.
  const std::string answer =
      "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\n"
      "Content-Length: " +
      std::to_string(size_) + "\r\n\r\n" + std::string(sent_, 'z');
  GOutputStream* out = g_io_stream_get_output_stream(G_IO_STREAM(connection));
  g_output_stream_write_all(out, answer.data(), answer.size(), nullptr, nullptr, nullptr);
  g_output_stream_flush(out, nullptr, nullptr);
  if (ending_ == Ending::HoldOpen) {
    // The signal's reference lasts just for the handler; without one of its own the connection
    // would be closed as it is freed.
    held_.push_back(static_cast<GSocketConnection*>(g_object_ref(connection)));
  } else {
    g_io_stream_close(G_IO_STREAM(connection), nullptr, nullptr);
  }
}

}  // namespace testing_support
