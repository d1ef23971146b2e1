#pragma once

#include "platform/browser/capture/CaptureBox.h"
#include "platform/browser/capture/CaptureDecisions.h"
#include "platform/glib/GLibPtr.h"

#include <webkit2/webkit2.h>

#include <memory>
#include <string>
#include <vector>

namespace platform {

class Site;

// The site's pages may use the camera and the microphone once the user
// allows it, asked once a run in a box that names who asks; a page of
// another site, a shared screen and every other device are refused.
//
// The engine says neither which frame asks nor its origin: it only hands
// on a request of a document that the permissions policy lets ask, which
// for a frame of another site means one that the site's page gave
// allow="camera" or allow="microphone"; a frame without is refused by the
// engine before it reaches us. So the box names the site and the hosts of
// the frames of other sites that the site's page delegates that device to,
// as the top document declares them (read in a script world of our own,
// which the page's scripts cannot reach).
class PageCapture {
 public:
  PageCapture(WebKitWebView* view, const Site& site, CaptureDecisions& decisions);
  PageCapture(const PageCapture&) = delete;
  PageCapture& operator=(const PageCapture&) = delete;
  ~PageCapture();

  // Whether the request is one for the camera or microphone; then it is
  // answered, at once or once the user has.
  bool Take(WebKitPermissionRequest* request);

 private:
  struct Asked {
    GObjectPtr<WebKitPermissionRequest> request;
    bool video;
    bool audio;
  };

  static void OnDelegatesRead(GObject* view, GAsyncResult* result, gpointer self);
  void ReadDelegates(Asked asked);
  void Decide(Asked asked, const std::vector<std::string>& delegates);
  std::string Question(const Asked& asked, const std::vector<std::string>& delegates) const;
  void Answered(const std::string& question, bool allowed, bool chosen);
  std::vector<std::string> HostsOfOtherSites(const std::string& sources) const;

  WebKitWebView* view_;
  const Site& site_;
  CaptureDecisions& decisions_;
  // Requests whose frames are being read, in the order they came.
  std::vector<Asked> reading_;
  GObjectPtr<GCancellable> cancellable_;
  // The requests waiting for the box's answer, and the question it asks.
  std::vector<Asked> waiting_;
  std::string question_;
  std::unique_ptr<CaptureBox> box_;
};

}  // namespace platform
