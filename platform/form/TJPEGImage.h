#pragma once

#include "platform/base/Resources.h"

#include <gdkmm/pixbuf.h>
#include <glibmm/bytes.h>

#include <string>

namespace platform {

// A JPEG picture decoded with libjpeg. Damaged data, including data that
// libjpeg would only warn about (a truncated file), is an error: a button
// must never show a half-grey picture.
class TJPEGImage {
 public:
  // Throws Exception naming the picture when it cannot be read or decoded.
  static TJPEGImage FromResource(const Resources& stored, const std::string& name);
  static TJPEGImage FromData(const Glib::RefPtr<const Glib::Bytes>& data, const std::string& name);

  const Glib::RefPtr<Gdk::Pixbuf>& Pixbuf() const { return pixbuf_; }

 private:
  explicit TJPEGImage(Glib::RefPtr<Gdk::Pixbuf> pixbuf) : pixbuf_(std::move(pixbuf)) {}

  Glib::RefPtr<Gdk::Pixbuf> pixbuf_;
};

}  // namespace platform
