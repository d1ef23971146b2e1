/*
 * Writes a shell script, a launcher entry that runs it and a mimeapps.list that makes the entry
 * the default for a few address schemes. Opening such an address through the desktop's defaults
 * then appends it to a log, which Addresses() reads afresh on every call and WaitForAddress()
 * polls. The folders come from GLib, so the test's XDG variables must be set before GLib first
 * looks them up.
 */
#include "StandInBrowser.h"

#include "Wait.h"

#include <glib.h>

#include <algorithm>
#include <fstream>
#include <stdexcept>

namespace testing_support {

namespace {

constexpr const char* kEntry = "zolvat-test-stand-in-browser.desktop";
constexpr const char* kSchemes[] = {"http", "https", "mailto", "tel"};

void Write(const std::filesystem::path& path, const std::string& text) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream file(path, std::ios::trunc);
  file << text;
  // Catches a failed open as well as a failed write; the destructor's own flush would fail
  // silently.
  if (!file.flush()) {
    throw std::runtime_error("cannot write " + path.string());
  }
}

}  // namespace

StandInBrowser::StandInBrowser() {
  const std::filesystem::path data = g_get_user_data_dir();
  const std::filesystem::path config = g_get_user_config_dir();
  record_ = data / "stand-in-browser.log";
  // Drops what an earlier instance logged in the same folder; a missing file is no error.
  std::filesystem::remove(record_);
  const auto program = data / "stand-in-browser.sh";
  Write(program, "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + record_.string() + "'\n");
  std::filesystem::permissions(program, std::filesystem::perms::owner_all);
  std::string types;
  std::string defaults = "[Default Applications]\n";
  for (const char* scheme : kSchemes) {
    types += std::string("x-scheme-handler/") + scheme + ";";
    defaults += std::string("x-scheme-handler/") + scheme + "=" + kEntry + "\n";
  }
  Write(data / "applications" / kEntry,
        "[Desktop Entry]\nType=Application\nName=Stand-in browser\n"
        "Exec=" +
            program.string() + " %u\nMimeType=" + types + "\nNoDisplay=true\n");
  Write(config / "mimeapps.list", defaults);
}

std::vector<std::string> StandInBrowser::Addresses() const {
  std::vector<std::string> addresses;
  // Before the first launch there is no log: the loop ends at once and the list is empty.
  std::ifstream file(record_);
  for (std::string line; std::getline(file, line);) {
    addresses.push_back(line);
  }
  return addresses;
}

bool StandInBrowser::WaitForAddress(const std::string& uri,
                                    std::chrono::milliseconds timeout) const {
  return WaitUntil(
      [&] {
        const auto given = Addresses();
        return std::find(given.begin(), given.end(), uri) != given.end();
      },
      timeout);
}

}  // namespace testing_support
