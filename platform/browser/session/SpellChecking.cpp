#include "platform/browser/session/SpellChecking.h"

#include <glibmm/main.h>

#include <algorithm>

namespace platform::spell_checking {

std::vector<std::string> LocaleLanguages() {
  std::vector<std::string> languages;
  for (const char* const* name = g_get_language_names(); *name != nullptr; ++name) {
    const std::string language(*name);
    // "en_US.UTF-8" and "de_DE@euro" name the same dictionaries as the
    // plain "en_US" and "de_DE" that GLib lists after them.
    const bool plain = language.find_first_of(".@") == std::string::npos;
    if (plain && language != "C" && language != "POSIX" &&
        std::find(languages.begin(), languages.end(), language) == languages.end()) {
      languages.push_back(language);
    }
  }
  return languages;
}

void Enable(WebKitWebContext* context) {
  const std::vector<std::string> languages = LocaleLanguages();
  if (languages.empty()) {
    return;  // The "C" locale names no language to check.
  }
  std::vector<const char*> names;
  names.reserve(languages.size() + 1);
  for (const std::string& language : languages) {
    names.push_back(language.c_str());
  }
  names.push_back(nullptr);
  webkit_web_context_set_spell_checking_languages(context, names.data());
  webkit_web_context_set_spell_checking_enabled(context, TRUE);
}

sigc::connection EnableSoon(WebKitWebContext* context) {
  return Glib::signal_timeout().connect_seconds(
      [context] {
        Enable(context);
        return false;
      },
      static_cast<unsigned int>(kEnableAfter.count()));
}

}  // namespace platform::spell_checking
