#pragma once

#include "platform/glib/SignalHandlers.h"

#include <webkit2/webkit2.h>

namespace platform {

class Site;
class SiteNotifications;

// Desktop notifications from the page a view shows: a top-level page of the
// service's site may show them, granted without a question, as the user
// installed the program to hear from the service; a page of any other site
// may not. The engine itself refuses the permission to a frame whose origin
// is not its top-level page's, so a frame of another site inside a page of
// the site cannot ask for it.
class PageNotifications {
 public:
  PageNotifications(WebKitWebView* view, const Site& site, SiteNotifications& notifications);
  PageNotifications(const PageNotifications&) = delete;
  PageNotifications& operator=(const PageNotifications&) = delete;

  // Whether the view shows a page of the site: only its pages notify.
  bool ShowsSite() const;

 private:
  static gboolean OnShowNotification(WebKitWebView*, WebKitNotification* notification,
                                     gpointer self);

  WebKitWebView* view_;
  const Site& site_;
  SiteNotifications& notifications_;
  SignalHandlers handlers_;
};

}  // namespace platform
