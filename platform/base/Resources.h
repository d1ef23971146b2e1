#pragma once

#include "platform/base/Exception.h"

#include <glibmm/bytes.h>
#include <glibmm/error.h>

#include <string>
#include <utility>

namespace platform {

// The files stored with the program (its window descriptions, pictures,
// icon and pages), compiled into it under one resource prefix. A file that
// cannot be loaded is reported as a damaged installation, naming the file.
class Resources {
 public:
  explicit Resources(std::string prefix) : prefix_(std::move(prefix)) {}

  // The resource path of a stored file: "images/back.jpg" under the prefix.
  std::string PathOf(const std::string& name) const { return prefix_ + "/" + name; }

  // The largest screen scale the stored pictures and icons are drawn for.
  static constexpr int kLargestScale = 3;
  // The name of the stored picture drawn for a screen of that scale, in the
  // same logical size: "images/back@2x.jpg" beside "images/back.jpg".
  static std::string AtScale(const std::string& name, int scale);

  // Runs load with the path of the file; a Glib::Error from it becomes an
  // Exception that says what could not be loaded from where.
  template <typename Loader>
  auto Load(const std::string& what, const std::string& name, Loader&& load) const {
    const std::string path = PathOf(name);
    try {
      return load(path);
    } catch (const Glib::Error& error) {
      throw Failure(what, path, error);
    }
  }

  Glib::RefPtr<const Glib::Bytes> Data(const std::string& what, const std::string& name) const;
  std::string Text(const std::string& what, const std::string& name) const;

 private:
  static Exception Failure(const std::string& what, const std::string& path,
                           const Glib::Error& error);

  std::string prefix_;
};

}  // namespace platform
