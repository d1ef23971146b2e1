#pragma once

#include <glib.h>

namespace platform::tray_log {

// The log domain of the tray icon's decisions: G_MESSAGES_DEBUG=zolvat-tray
// shows them on standard output, and a test reads them as the moment a
// decision was taken, to check after it that nothing else came of it.
inline constexpr const char* kDomain = "zolvat-tray";

// The decisions, as logged.
inline constexpr const char* kXEmbedChosen = "the icon goes to the XEmbed tray";
inline constexpr const char* kDBusChosen = "the icon goes to the D-Bus tray";
inline constexpr const char* kIntoTheTray = "into the tray";
inline constexpr const char* kLeftOnTheTaskbar = "minimized on the taskbar: no tray shows the icon";
inline constexpr const char* kBackFromTheTray = "back from the tray";
inline constexpr const char* kTrayShows = "a tray shows the icon";
inline constexpr const char* kNoTrayShows = "no tray shows the icon";
// A press, or an activation, that is not the restore gesture's.
inline constexpr const char* kNotTheGesture = "not the restore gesture: nothing to do";

inline void Log(const char* decision) { g_log(kDomain, G_LOG_LEVEL_DEBUG, "%s", decision); }

}  // namespace platform::tray_log
