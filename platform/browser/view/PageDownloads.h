#pragma once

#include "platform/browser/capture/CaptureBox.h"
#include "platform/browser/dialogs/BoxWithWindow.h"
#include "platform/browser/site/Site.h"
#include "platform/browser/site/ViewEvidence.h"
#include "platform/browser/site/WhoAsks.h"

#include <webkit2/webkit2.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {

// Which downloads of a view's pages may be saved. Only the site's documents
// save files, and only a file of the site: one on the user's action in a
// document of the site (one file an action), or one the top frame's own
// navigation comes to, when whoever asked for that navigation may save it
// (who_asks decides). A further file without a new action is asked for
// once a page, in a box over the window, and the answer holds for the rest
// of that page; a page that never had a file saved this way saves none
// without an action. A frame of another site, and every document it makes,
// saves nothing.
//
// The engine says neither which frame started a download nor, for a link
// with a download attribute or a blob, which response it came from. What
// it does say: whether the top frame's own navigation ends in the file (its
// response, asked about before the download starts), and the document that
// asked for it, as the request's Referer; the engine sets that from the
// document that navigates, so a page can leave it out (a no-referrer policy,
// an about:blank document) but never make it another origin's. A download
// is the site's only when its Referer is a page of the site, the top
// frame's too (a frame of another site may send the top frame to a file of
// the site without a click); a blob is its origin's, named in its address.
class PageDownloads {
 public:
  using Answer = std::function<void(bool saved)>;

  PageDownloads(WebKitWebView* view, const Site& site, ViewEvidence& evidence);
  PageDownloads(const PageDownloads&) = delete;
  PageDownloads& operator=(const PageDownloads&) = delete;
  // What still waits for the user's answer is refused.
  ~PageDownloads();

  // A response of a frame, before it is shown or becomes a download: one
  // of the top frame's that becomes a download is its own navigation.
  void ResponseCame(WebKitResponsePolicyDecision* decision);
  void LoadChanged(WebKitLoadEvent event);

  // Answers whether the download may be saved, at once or once the user has
  // answered: by the rules of the view it came from; one of no view of ours
  // is refused.
  static void Judge(WebKitDownload* download, const Answer& answer);

 private:
  enum class Decision { Unasked, Allowed, Blocked };

  void Decide(WebKitDownload* download, const Answer& answer);
  // Who asks for the download, and what: the rule's question.
  who_asks::Question QuestionOf(WebKitDownload* download, const std::string& uri, bool topFrame);
  bool IsSitesDocument(WebKitDownload* download, const std::string& uri) const;
  void Ask(const Answer& answer);
  void Answered(bool allowed, bool chosen);

  WebKitWebView* view_;
  const Site& site_;
  ViewEvidence& evidence_;
  // What the top frame's navigation has come to, until it shows as a page
  // or starts as a download.
  std::string topFrameFile_;
  // The page this view shows, counted from 0; whether it has saved a file,
  // and the user's answer for its further files.
  unsigned int page_ = 0;
  bool saved_ = false;
  Decision further_ = Decision::Unasked;
  // The downloads waiting for the box's answer, and the page they came in.
  std::vector<Answer> waiting_;
  unsigned int askedPage_ = 0;
  std::unique_ptr<CaptureBox> box_;
  std::unique_ptr<BoxWithWindow> shown_;
};

}  // namespace platform
