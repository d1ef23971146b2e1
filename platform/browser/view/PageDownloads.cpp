#include "platform/browser/view/PageDownloads.h"

#include "platform/base/TopLevelWindow.h"
#include "platform/base/UserTexts.h"
#include "platform/browser/site/RuleLog.h"

#include <libsoup/soup.h>

#include <string_view>

namespace platform {

namespace {

// Where a view's downloads find the rules of the view.
constexpr const char* kDataKey = "zolvat-page-downloads";
constexpr std::string_view kBlobScheme = "blob:";

}  // namespace

PageDownloads::PageDownloads(WebKitWebView* view, const Site& site, ViewEvidence& evidence)
    : view_(view), site_(site), evidence_(evidence) {
  g_object_set_data(G_OBJECT(view_), kDataKey, this);
}

PageDownloads::~PageDownloads() {
  g_object_set_data(G_OBJECT(view_), kDataKey, nullptr);
  shown_.reset();
  box_.reset();
  for (const Answer& answer : waiting_) {
    answer(false);
  }
}

void PageDownloads::ResponseCame(WebKitResponsePolicyDecision* decision) {
  if (webkit_response_policy_decision_is_main_frame_main_resource(decision) != FALSE) {
    topFrameFile_ =
        webkit_uri_request_get_uri(webkit_response_policy_decision_get_request(decision));
  }
}

void PageDownloads::LoadChanged(WebKitLoadEvent event) {
  // A file the top frame comes to is no page: the page it was on stays.
  if (event == WEBKIT_LOAD_COMMITTED) {
    topFrameFile_.clear();
    ++page_;
    saved_ = false;
    further_ = Decision::Unasked;
  }
}

void PageDownloads::Judge(WebKitDownload* download, const Answer& answer) {
  WebKitWebView* view = webkit_download_get_web_view(download);
  auto* downloads = view != nullptr
                        ? static_cast<PageDownloads*>(g_object_get_data(G_OBJECT(view), kDataKey))
                        : nullptr;
  if (downloads == nullptr) {
    answer(false);
    return;
  }
  downloads->Decide(download, answer);
}

void PageDownloads::Decide(WebKitDownload* download, const Answer& answer) {
  const char* address = webkit_uri_request_get_uri(webkit_download_get_request(download));
  const std::string uri = address != nullptr ? address : "";
  const bool topFrame = !uri.empty() && uri == topFrameFile_;
  topFrameFile_.clear();
  const who_asks::Question question = QuestionOf(download, uri, topFrame);
  switch (rule_log::Judge(question, uri)) {
    case who_asks::Verdict::GoOn:
      saved_ = true;
      answer(true);
      return;
    case who_asks::Verdict::AskUser:
      if (further_ == Decision::Unasked) {
        Ask(answer);
      } else {
        answer(further_ == Decision::Allowed);
      }
      return;
    default:
      answer(false);
      return;
  }
}

who_asks::Question PageDownloads::QuestionOf(WebKitDownload* download, const std::string& uri,
                                             bool topFrame) {
  using who_asks::What;
  using who_asks::Who;
  const who_asks::Where where = evidence_.Where();
  if (!site_.Contains(uri.c_str()) || !IsSitesDocument(download, uri)) {
    return {Who::Unknown, What::Download, where};
  }
  const ViewEvidence::Action action = evidence_.LatestAction();
  if (evidence_.Acted() && action != ViewEvidence::Action::Service) {
    return {Who::OtherSite, What::Download, where};
  }
  // The top frame's own navigation ends in the file: the first of a page
  // is whoever asked for that navigation's.
  if (topFrame && !saved_) {
    return {evidence_.TopLoadAsker(), What::TopFrameFile, where};
  }
  if (evidence_.TakeDownload()) {
    return {Who::User, What::Download, where};
  }
  // No action of the user's left: the page's own; a further file once one
  // was saved.
  return {Who::Service, saved_ ? What::FurtherDownload : What::Download, where};
}

bool PageDownloads::IsSitesDocument(WebKitDownload* download, const std::string& uri) const {
  if (uri.starts_with(kBlobScheme)) {
    return true;  // Made by a document of the origin it names, the site's.
  }
  SoupMessageHeaders* headers =
      webkit_uri_request_get_http_headers(webkit_download_get_request(download));
  const char* referrer =
      headers != nullptr ? soup_message_headers_get_one(headers, "Referer") : nullptr;
  return referrer != nullptr && site_.Contains(referrer);
}

void PageDownloads::Ask(const Answer& answer) {
  const bool asking = !waiting_.empty();
  waiting_.push_back(answer);
  if (asking) {
    return;  // The one answer is for every file the box asks about.
  }
  askedPage_ = page_;
  // The box answered before goes now, outside its own handler.
  shown_.reset();
  Gtk::Window* parent = TopLevelWindowOf(GTK_WIDGET(view_));
  box_ = std::make_unique<CaptureBox>(
      parent, texts::kMoreDownloads,
      [this](bool allowed, bool chosen) { Answered(allowed, chosen); },
      texts::kMoreDownloadsFrom + site_.Domain());
  if (parent != nullptr) {
    shown_ = std::make_unique<BoxWithWindow>(*parent, *box_, [this] { return !waiting_.empty(); });
  } else {
    box_->show();
  }
}

void PageDownloads::Answered(bool allowed, bool chosen) {
  // Closed without a choice: these files are refused and the page may ask
  // again. The answer is for the page that asked, not for one loaded since.
  if (chosen && askedPage_ == page_) {
    further_ = allowed ? Decision::Allowed : Decision::Blocked;
  }
  std::vector<Answer> answers;
  answers.swap(waiting_);
  for (const Answer& answer : answers) {
    answer(allowed);
  }
}

}  // namespace platform
