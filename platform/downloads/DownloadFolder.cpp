#include "platform/downloads/DownloadFolder.h"

#include "platform/base/Exception.h"
#include "platform/glib/GLibPtr.h"

#include <fcntl.h>
#include <glib.h>
#include <glib/gstdio.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace platform {

namespace {

// Room for " (n)" and the temporary suffix within the 255 bytes of a name.
constexpr std::size_t kMaxNameBytes = 200;
constexpr int kMaxNumber = 9999;
// Longer than any extension a program reads (".torrent", ".tar.gz" is two).
constexpr std::size_t kMaxExtensionBytes = 16;

// The text cut to at most that many bytes, at a character's start.
std::string CutToBytes(const std::string& text, std::size_t bytes) {
  if (text.size() <= bytes) {
    return text;
  }
  const gchar* end = g_utf8_find_prev_char(text.c_str(), text.c_str() + bytes + 1);
  return text.substr(0, static_cast<std::size_t>(end - text.c_str()));
}

Exception FileError(const std::string& what, const std::filesystem::path& path, int error) {
  return Exception("Cannot " + what + " " + path.string() + ": " + std::strerror(error));
}

// Moves without replacing anything: the kernel refuses when the target
// exists. Where the file system cannot do that, a hard link does the same.
int MoveWithoutReplacing(const std::filesystem::path& from, const std::filesystem::path& to) {
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
    return 0;
  }
  if (errno != EINVAL && errno != ENOSYS) {
    return errno;
  }
  if (link(from.c_str(), to.c_str()) != 0) {
    return errno;
  }
  return unlink(from.c_str()) == 0 ? 0 : errno;
}

}  // namespace

DownloadFolder DownloadFolder::OfUser() {
  const char* folder = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD);
  if (folder != nullptr) {
    return DownloadFolder(folder);
  }
  return DownloadFolder(std::filesystem::path(g_get_home_dir()) / "Downloads");
}

std::string DownloadFolder::SafeName(const std::string& suggestedName) {
  const CharPtr valid(g_utf8_make_valid(suggestedName.c_str(), -1));
  std::string name = valid.get();
  name.erase(0, name.find_last_of('/') + 1);
  for (char& c : name) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
      c = '_';
    }
  }
  name.erase(0, name.find_first_not_of(". "));
  if (name.size() > kMaxNameBytes) {
    // The extension says what the file is; the rest of the name gives way.
    const auto dot = name.rfind('.');
    const std::string extension =
        dot != std::string::npos && dot > 0 && name.size() - dot <= kMaxExtensionBytes
            ? name.substr(dot)
            : "";
    name = CutToBytes(name.substr(0, name.size() - extension.size()),
                      kMaxNameBytes - extension.size()) +
           extension;
  }
  return name.empty() ? "download" : name;
}

std::string DownloadFolder::Numbered(const std::string& name, int number) {
  if (number == 0) {
    return name;
  }
  const std::string mark = " (" + std::to_string(number) + ")";
  const auto dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0) {
    return name + mark;
  }
  return name.substr(0, dot) + mark + name.substr(dot);
}

std::filesystem::path DownloadFolder::CreateTemporaryFile(const std::string& suggestedName) const {
  if (g_mkdir_with_parents(path_.c_str(), 0755) != 0) {
    throw FileError("make the download folder", path_, errno);
  }
  const std::string name = SafeName(suggestedName);
  for (int number = 0; number <= kMaxNumber; ++number) {
    const auto final = path_ / Numbered(name, number);
    std::error_code error;
    if (std::filesystem::exists(std::filesystem::symlink_status(final, error))) {
      continue;
    }
    auto candidate = path_ / (final.filename().string() + kTemporarySuffix);
    // Only the name is claimed here; the engine writes the file.
    const UniqueFd claimed(open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (claimed.IsOpen()) {
      return candidate;
    }
    if (errno != EEXIST) {
      throw FileError("create", candidate, errno);
    }
  }
  throw Exception("Too many downloads named " + name + " in " + path_.string());
}

std::string DownloadFolder::FinalNameOf(const std::filesystem::path& temporary) {
  std::string name = temporary.filename().string();
  const std::string suffix = kTemporarySuffix;
  if (name.ends_with(suffix)) {
    name.resize(name.size() - suffix.size());
  }
  return name;
}

std::filesystem::path DownloadFolder::Keep(const std::filesystem::path& temporary,
                                           const std::string& suggestedName) const {
  // True once moved; false when a file has that name already.
  const auto moveTo = [&](const std::filesystem::path& candidate) {
    const int error = MoveWithoutReplacing(temporary, candidate);
    if (error != 0 && error != EEXIST) {
      throw FileError("save the download as", candidate, error);
    }
    return error == 0;
  };
  if (auto claimed = path_ / FinalNameOf(temporary); moveTo(claimed)) {
    return claimed;
  }
  const std::string name = SafeName(suggestedName);
  for (int number = 0; number <= kMaxNumber; ++number) {
    if (auto candidate = path_ / Numbered(name, number); moveTo(candidate)) {
      return candidate;
    }
  }
  throw Exception("Too many files named " + name + " in " + path_.string());
}

}  // namespace platform
