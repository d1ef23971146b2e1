#pragma once

#include "platform/browser/capture/PageCapture.h"
#include "platform/browser/dialogs/PageDialogs.h"
#include "platform/browser/notifications/PageNotifications.h"
#include "platform/browser/site/SiteNavigation.h"
#include "platform/browser/site/ViewEvidence.h"
#include "platform/browser/view/FailedLoadPage.h"
#include "platform/browser/view/LoadAgain.h"
#include "platform/browser/view/PageDownloads.h"
#include "platform/browser/view/PopupOpener.h"
#include "platform/browser/view/StoppedPage.h"
#include "platform/browser/view/ViewServices.h"
#include "platform/glib/SignalHandlers.h"

#include <webkit2/webkit2.h>

#include <functional>

namespace platform {

// What the program answers when the page in a view asks for more than being
// drawn: the view stays on the service's site but for the site's own flows
// through other sites, a new window opens as a popup of the same session
// when the user asked for one on the site (for the site's page or, from its
// script, for another site's), a
// permission and a full screen are refused (a page of the site may show
// desktop notifications, and use the camera and microphone once the user
// allows it), a response the view cannot show is downloaded when the
// document that asks may save it (PageDownloads), dialogs are boxes above the window, and when the
// view's web process stops, a page of ours takes the page's place. A page the service did not
// deliver is loaded again by itself.
//
// It alone subscribes to the view's signals whose handlers depend on one
// another, and hands each on to its parts, then to the view's owner, in the
// order its handler for the signal writes down.
class ViewPolicy {
 public:
  // What the view's owner does beside the policy, told after the policy's
  // own parts; any may be empty.
  struct OwnerHandlers {
    std::function<void(WebKitLoadEvent)> loadChanged;
    // A failed load that no part of the policy answered.
    std::function<void(const GError*)> loadFailed;
    std::function<void()> processTerminated;
  };

  ViewPolicy(WebKitWebView* view, const ViewServices& services, PopupOpener& popups,
             OwnerHandlers owner = {});
  ViewPolicy(const ViewPolicy&) = delete;
  ViewPolicy& operator=(const ViewPolicy&) = delete;

  // The view is a window the site's page opened for a page of another site.
  void OpenedForAnotherSite() { navigation_.OpenedForAnotherSite(); }

 private:
  static GtkWidget* OnCreate(WebKitWebView* view, WebKitNavigationAction* action, gpointer self);
  static gboolean OnDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision,
                                 WebKitPolicyDecisionType type, gpointer self);
  static void OnLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer self);
  static gboolean OnLoadFailed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error,
                               gpointer self);
  static void OnWebProcessTerminated(WebKitWebView*, WebKitWebProcessTerminationReason,
                                     gpointer self);
  static gboolean OnPermissionRequest(WebKitWebView*, WebKitPermissionRequest* request,
                                      gpointer self);
  void Answer(WebKitPermissionRequest* request);

  bool DecideNavigation(WebKitNavigationPolicyDecision* decision);
  bool DecideResponse(WebKitResponsePolicyDecision* decision);
  void LoadChanged(WebKitLoadEvent event);
  bool LoadFailed(const char* uri, const GError* error);
  void ProcessTerminated();

  PopupOpener& popups_;
  OwnerHandlers owner_;
  // First: every part that judges who asks reads it.
  ViewEvidence evidence_;
  StoppedPage stopped_;
  FailedLoadPage failed_;
  LoadAgain loadAgain_;
  PageDialogs dialogs_;
  PageNotifications notifications_;
  PageCapture capture_;
  PageDownloads downloads_;
  SiteNavigation navigation_;
  SignalHandlers handlers_;
};

}  // namespace platform
