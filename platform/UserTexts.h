#pragma once

// The texts the program's own windows and pages show the user, in one
// place. The page shown when a web process stops is a stored file of its
// own, named here.
namespace platform::texts {

inline constexpr const char* kDownloadsTitle = "Downloads";
inline constexpr const char* kDownloadStarting = "Starting";
inline constexpr const char* kDownloadSavedTo = "Saved to ";
inline constexpr const char* kDownloadFailed = "Failed: ";
inline constexpr const char* kDownloadCancelled = "Cancelled";
inline constexpr const char* kCancel = "Cancel";

// Under the program's resource prefix.
inline constexpr const char* kStoppedPage = "/pages/stopped.html";

}  // namespace platform::texts
