#pragma once

#include <webkit2/webkit2.h>

#include <string>

namespace platform {

class CaptureDecisions;
class Resources;
class Site;
class UserSettings;
class SiteNotifications;

// What every view of a session is given by the session: the references a
// view needs to answer its page, and nothing else of the session's.
struct ViewServices {
  WebKitWebContext* context;
  // The site the views stay on.
  const Site& site;
  // The filter that keeps the views' top frames on the site; nullptr if the
  // engine could not make it.
  WebKitUserContentFilter* topFrameFilter;
  // The desktop notifications from the site's pages.
  SiteNotifications& notifications;
  // The page of ours shown in place of one whose web process stopped.
  const std::string& stoppedPageHtml;
  // The page of ours shown in place of one that could not be loaded, with
  // marks for what went wrong.
  const std::string& failedPageHtml;
  // What the user's views keep from one run to the next: their zoom.
  UserSettings& settings;
  // What the user answered this run when asked for the camera or the
  // microphone.
  CaptureDecisions& captureDecisions;
  // The files stored with the program: the icon of the error boxes.
  const Resources& stored;
};

}  // namespace platform
