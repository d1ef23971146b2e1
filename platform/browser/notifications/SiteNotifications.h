#pragma once

#include "platform/browser/site/Site.h"
#include "platform/desktop/NotificationService.h"
#include "platform/glib/GLibPtr.h"
#include "platform/glib/SignalHandlers.h"

#include <sigc++/connection.h>
#include <sigc++/signal.h>
#include <sigc++/trackable.h>
#include <webkit2/webkit2.h>

#include <map>
#include <memory>
#include <string>

namespace platform {

// The session's notifications from the pages of the service's site, shown
// on the desktop. The site's own origin may notify from the start, so its
// pages find the permission granted without asking. Each notification lasts
// as long as the engine keeps it: until the page closes it, another with the
// same tag takes its place, or its page or view goes. A click on it brings
// the program's window back (signal_clicked), and the popup it came from
// above it, and then reaches the page.
class SiteNotifications : public sigc::trackable {
 public:
  SiteNotifications(WebKitWebContext* context, const Site& site,
                    NotificationService::Sender sender);
  SiteNotifications(const SiteNotifications&) = delete;
  SiteNotifications& operator=(const SiteNotifications&) = delete;
  // Takes every notification still shown off the desktop.
  ~SiteNotifications();

  // view: the one whose page shows it, brought forward when it is clicked.
  void Show(WebKitWebView* view, WebKitNotification* notification);

  // The user clicked one of the notifications: the program's window should
  // come back, as from the tray.
  sigc::signal<void()>& signal_clicked() { return clicked_; }

 private:
  struct Shown {
    GObjectPtr<WebKitNotification> notification;
    GObjectPtr<WebKitWebView> view;
    // The service's id; 0 until it has answered.
    guint32 id = 0;
    // The engine closed it before the service answered.
    bool closed = false;
    // Closed so for the one of the same tag that followed, which waits to
    // take its place on the desktop until the service says which it is.
    guint64 successor = 0;
    std::unique_ptr<SignalHandlers> handlers;
  };
  using ShownMap = std::map<guint64, Shown>;

  static void OnInitializePermissions(WebKitWebContext* context, gpointer self);
  static void OnClosed(WebKitNotification* notification, gpointer self);
  void Closed(WebKitNotification* notification);
  void Send(guint64 key, guint32 replaces);
  void OnShown(guint64 key, guint32 id);
  void HandOn(ShownMap::iterator closed, guint32 id);
  void OnServiceClicked(guint32 id);
  void OnServiceClosed(guint32 id);
  static void BringForward(WebKitWebView* view);
  ShownMap::iterator FindById(guint32 id);
  guint32 TakeReplaced(const char* tag);
  void CloseReplaced();

  std::string siteOrigin_;
  SignalHandlers contextHandlers_;
  NotificationService service_;
  ShownMap shown_;
  // Notifications the engine withdrew for their tag, by tag: kept until the
  // current event is over, so that the one with the same tag that follows
  // at once takes their place on the desktop.
  std::map<std::string, guint32> replaced_;
  // Those it withdrew for their tag before the service said which they are,
  // by tag: the next one with the same tag takes their place once it has.
  std::map<std::string, guint64> unanswered_;
  sigc::connection replacedClose_;
  sigc::signal<void()> clicked_;
};

}  // namespace platform
