#pragma once

#include <sigc++/connection.h>
#include <webkit2/webkit2.h>

#include <chrono>
#include <string>
#include <vector>

namespace platform {

// The engine's spell checking in the text fields of the session's pages,
// in the languages of the user's locale; the engine leaves out those with
// no dictionary installed (with none, nothing is checked). The checking is
// done in the program's own process, not in the sandboxed web processes.
namespace spell_checking {

void Enable(WebKitWebContext* context);
// Enable, once the program has started: the engine loads the dictionaries
// as it is told the languages, some 45 ms and 6 MB for American English,
// which would otherwise delay the first pages. The caller disconnects it
// before the context goes.
sigc::connection EnableSoon(WebKitWebContext* context);
inline constexpr std::chrono::seconds kEnableAfter{2};
// The locale's languages as the dictionaries are named ("en_US", "en"), in
// the user's order: from GLib's list, without the encodings and variants
// and without the "C" locale.
std::vector<std::string> LocaleLanguages();

}  // namespace spell_checking

}  // namespace platform
