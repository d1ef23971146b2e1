#include "platform/base/UserSettings.h"

#include "platform/base/UserOnlyFolder.h"
#include "platform/base/Warning.h"

#include <array>
#include <charconv>

namespace platform {

UserSettings::UserSettings(std::filesystem::path file)
    : file_(std::move(file)), keys_(g_key_file_new()) {
  GError* error = nullptr;
  if (!g_key_file_load_from_file(keys_.get(), file_.c_str(), G_KEY_FILE_NONE, &error)) {
    const ErrorPtr failure(error);
    // None yet is the first run's case; anything else is worth a word.
    if (!g_error_matches(failure.get(), G_FILE_ERROR, G_FILE_ERROR_NOENT)) {
      Warn("cannot read the settings " + file_.string() + " (" + failure->message +
           "); the defaults are used");
    }
  }
}

std::optional<double> UserSettings::Number(const std::string& group, const std::string& key) const {
  GError* error = nullptr;
  const double value = g_key_file_get_double(keys_.get(), group.c_str(), key.c_str(), &error);
  const ErrorPtr missing(error);
  if (missing) {
    return std::nullopt;
  }
  return value;
}

void UserSettings::SetNumber(const std::string& group, const std::string& key, double value) {
  Put(group, key, value);
  Save();
}

void UserSettings::Rename(const std::string& group, const std::string& from,
                          const std::string& to) {
  if (!g_key_file_has_key(keys_.get(), group.c_str(), from.c_str(), nullptr)) {
    return;
  }
  const auto old = Number(group, from);
  if (old.has_value() && !g_key_file_has_key(keys_.get(), group.c_str(), to.c_str(), nullptr)) {
    Put(group, to, *old);
  }
  g_key_file_remove_key(keys_.get(), group.c_str(), from.c_str(), nullptr);
  Save();
}

void UserSettings::Put(const std::string& group, const std::string& key, double value) {
  // GLib writes a double with 17 digits (g_ascii_dtostr); the standard
  // library's shortest form reads back the same, in any locale.
  std::array<char, 32> text{};
  const auto written = std::to_chars(text.data(), text.data() + text.size() - 1, value);
  if (written.ec == std::errc()) {
    *written.ptr = '\0';
    g_key_file_set_value(keys_.get(), group.c_str(), key.c_str(), text.data());
  } else {
    g_key_file_set_double(keys_.get(), group.c_str(), key.c_str(), value);
  }
}

void UserSettings::Save() {
  std::string failure = MakeUserOnlyFolder(file_.parent_path());
  if (failure.empty()) {
    GError* error = nullptr;
    // Written to a new file that then takes the old one's place: a crash
    // mid-way leaves the old settings whole.
    if (!g_key_file_save_to_file(keys_.get(), file_.c_str(), &error)) {
      const ErrorPtr saved(error);
      failure = saved->message;
    }
  }
  if (!failure.empty() && !warned_) {
    warned_ = true;
    Warn("cannot keep the settings (" + failure + "); they hold for this run only");
  }
}

}  // namespace platform
