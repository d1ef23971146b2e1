#pragma once

// The texts the program's own windows show the user, in one place. The
// pages of ours that a pane may show are stored files of their own.
namespace platform::texts {

// The program runs on X11 alone; said when no X server answers.
inline constexpr const char* kNoXServer =
    "Cannot open the X display: this program needs an X server";
inline constexpr const char* kNoXWayland =
    "Cannot open the X display: this program needs XWayland, the X server of Wayland desktops. "
    "Install it (the package xwayland) or turn it on in the desktop's settings";

inline constexpr const char* kDownloadsTitle = "Downloads";
inline constexpr const char* kNoDownloads = "No downloads";
inline constexpr const char* kDownloadStarting = "Starting";
inline constexpr const char* kDownloadSavedTo = "Saved to ";
inline constexpr const char* kDownloadFailed = "Failed: ";
inline constexpr const char* kDownloadCancelled = "Cancelled";
inline constexpr const char* kOpenFile = "Open";
inline constexpr const char* kShowFolder = "Show in Folder";
// For a screen reader the buttons name the file: "Open report.pdf",
// "Show report.pdf in Folder", "Cancel report.pdf".
inline constexpr const char* kShowNamedStart = "Show ";
inline constexpr const char* kShowNamedEnd = " in Folder";
// How far a download has come: "1.2 MB of 5.0 MB, 8 s left".
inline constexpr const char* kTimeLeftStart = ", ";
inline constexpr const char* kSecondsLeft = " s left";
inline constexpr const char* kMinutesLeft = " min left";
inline constexpr const char* kHoursLeft = " h left";
inline constexpr const char* kCannotOpen = "Cannot open ";
inline constexpr const char* kCannotShowFolderOf = "Cannot show the folder of ";
inline constexpr const char* kClearFinished = "Clear Finished";
inline constexpr const char* kCancelDownloadsStart = "Cancel ";
inline constexpr const char* kCancelDownloadsEnd = " downloads and quit?";
inline constexpr const char* kCancelOneDownloadEnd = " download and quit?";
inline constexpr const char* kQuit = "Quit";
inline constexpr const char* kKeepDownloading = "Keep downloading";
inline constexpr const char* kCancel = "Cancel";
inline constexpr const char* kOk = "OK";

// Followed by the name of the site whose page asks.
inline constexpr const char* kPageDialogFrom = "Message from ";
inline constexpr const char* kLeaveThisPage = "Leave this page?";
inline constexpr const char* kStopPageDialogs = "Stop more messages from this page";
inline constexpr const char* kStayOnPage = "Stay";
inline constexpr const char* kLeavePage = "Leave";

// The find bar of a pane or popup.
inline constexpr const char* kFindInPage = "Find in page";
inline constexpr const char* kFindPrevious = "Previous match";
inline constexpr const char* kFindNext = "Next match";
inline constexpr const char* kFindClose = "Close the find bar";
inline constexpr const char* kNoMatches = "No matches";
inline constexpr const char* kOneMatch = "1 match";
// Between a part and the whole: the current match's place and the number
// of matches, "2 of 5"; what has come of a download, "1.2 MB of 5.0 MB".
inline constexpr const char* kOf = " of ";
// Around the most matches the bar counts: "More than 1000 matches".
inline constexpr const char* kMoreThan = "More than ";
inline constexpr const char* kMatches = " matches";

// Followed by what went wrong, as the printing system says it.
inline constexpr const char* kCannotPrint = "Cannot print the page: ";

// The strip over a pane or popup that shows a page of another site in one
// of the service's flows: "Another site: bank.example:8443", then, when its
// connection is not private, the warning; the button leads back to the
// service: "Back to zolvatxchange.com".
inline constexpr const char* kAnotherSite = "Another site: ";
inline constexpr const char* kNotPrivate = " \u2014 the connection to it is not private";
inline constexpr const char* kBackTo = "Back to ";

// A popup's caption: the host of its page, then the page's title:
// "bank.example:8443 — Sign in".
inline constexpr const char* kBetweenHostAndTitle = " \u2014 ";

// The question whether the pages may use the camera or the microphone:
// "HOST wants to use your camera", "HOST and HOST want to use ...".
inline constexpr const char* kCaptureTitle = "Camera and microphone";
inline constexpr const char* kWantsToUse = " wants to use your ";
inline constexpr const char* kWantToUse = " want to use your ";
inline constexpr const char* kAnd = " and ";
inline constexpr const char* kCamera = "camera";
inline constexpr const char* kMicrophone = "microphone";
inline constexpr const char* kAllow = "Allow";
inline constexpr const char* kBlock = "Block";

// The question whether a page may save more files without a new action of
// the user's: titled "Downloads from SITE".
inline constexpr const char* kMoreDownloadsFrom = "Downloads from ";
inline constexpr const char* kMoreDownloads = "The page wants to save more files";

inline constexpr const char* kSignInTo = "Sign in to ";
inline constexpr const char* kSiteSays = "The site says: ";
inline constexpr const char* kSignInRefused = "That user name or password was not accepted.";
inline constexpr const char* kUserName = "User name";
inline constexpr const char* kPassword = "Password";
inline constexpr const char* kSignIn = "Sign in";

// Start-up fails with these where the engine's web sandbox cannot start.
inline constexpr const char* kSandboxCannotStart = "The web sandbox cannot start on this system: ";
inline constexpr const char* kNoUserNamespaces = "user namespaces are not allowed here";
inline constexpr const char* kUserNamespaceLimit = "the system allows none";
inline constexpr const char* kIsNotInstalled = " is not installed";
inline constexpr const char* kFailedSilently = " failed without saying why";

// Start-up fails with this when the desktop has no notification area.
inline constexpr const char* kNoTrayIcon = "Cannot Create System Shell Notification Icon";

// The action of a desktop notification from the site: the program's window.
inline constexpr const char* kShowProgram = "Show";

}  // namespace platform::texts
