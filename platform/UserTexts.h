#pragma once

// The texts the program's own windows show the user, in one place.
namespace platform::texts {

inline constexpr const char* kDownloadsTitle = "Downloads";
inline constexpr const char* kDownloadStarting = "Starting";
inline constexpr const char* kDownloadSavedTo = "Saved to ";
inline constexpr const char* kDownloadFailed = "Failed: ";
inline constexpr const char* kDownloadCancelled = "Cancelled";
inline constexpr const char* kCancel = "Cancel";

}  // namespace platform::texts
