#pragma once

#include <glib-object.h>
#include <unistd.h>

#include <memory>
#include <utility>

namespace platform {

// Calls a C library's own release function for what it handed over.
template <auto Release>
struct ReleaseWith {
  template <typename T>
  void operator()(T* value) const {
    Release(value);
  }
};

// Owns one value that a C API handed over ("transfer full") and releases it
// with that API's function: CPtr<GDBusNodeInfo, g_dbus_node_info_unref>.
template <typename T, auto Release>
using CPtr = std::unique_ptr<T, ReleaseWith<Release>>;

using CharPtr = CPtr<gchar, g_free>;
using StrvPtr = CPtr<gchar*, g_strfreev>;
using ErrorPtr = CPtr<GError, g_error_free>;
using UriPtr = CPtr<GUri, g_uri_unref>;
using VariantPtr = CPtr<GVariant, g_variant_unref>;

// The parsed address, or none when there is no address or it does not parse.
inline UriPtr ParseUri(const char* uri) {
  return UriPtr(uri != nullptr ? g_uri_parse(uri, G_URI_FLAGS_NONE, nullptr) : nullptr);
}

// Owns one reference to a GObject of the C APIs (WebKitGTK, GIO).
template <typename T>
using GObjectPtr = CPtr<T, g_object_unref>;

// Takes over a reference the caller already holds (a "transfer full" return).
template <typename T>
GObjectPtr<T> AdoptGObject(T* object) {
  return GObjectPtr<T>(object);
}

// Adds a reference of our own, sinking a floating one.
template <typename T>
GObjectPtr<T> RetainGObject(T* object) {
  return GObjectPtr<T>(static_cast<T*>(g_object_ref_sink(object)));
}

// Owns one open file descriptor; -1 is none.
class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : fd_(fd) {}
  UniqueFd(UniqueFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept {
    if (this != &other) {
      Reset(std::exchange(other.fd_, -1));
    }
    return *this;
  }
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;
  ~UniqueFd() { Reset(); }

  int Get() const { return fd_; }
  bool IsOpen() const { return fd_ >= 0; }
  void Reset(int fd = -1) {
    if (fd_ >= 0) {
      // Nothing is written through the descriptors we own, so there is no
      // data that a failing close could lose.
      ::close(fd_);
    }
    fd_ = fd;
  }

 private:
  int fd_ = -1;
};

}  // namespace platform
