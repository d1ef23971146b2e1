#include "platform/browser/capture/PageCapture.h"

#include "platform/base/TopLevelWindow.h"
#include "platform/base/UserTexts.h"
#include "platform/browser/site/Site.h"
#include "platform/glib/CallbackGuard.h"

#include <jsc/jsc.h>

#include <algorithm>
#include <sstream>

namespace platform {

namespace {

// A script world of ours: the page's scripts cannot change what the DOM's
// methods do in it.
constexpr const char* kWorld = "zolvat-capture";

// The addresses of the frames that the document lets use the device: an
// allow attribute that names the feature, with no 'none' for it.
std::string DelegatesScript(bool video, bool audio) {
  std::string features;
  if (video) {
    features += "'camera',";
  }
  if (audio) {
    features += "'microphone',";
  }
  return "(() => { const features = [" + features +
         "];"
         " return Array.from(document.querySelectorAll('iframe[allow]')).filter(frame =>"
         "   frame.getAttribute('allow').split(';').some(part => {"
         "     const [name, ...allowed] = part.trim().split(/\\s+/);"
         "     return features.includes(name) && !allowed.includes(\"'none'\"); }))"
         " .map(frame => frame.src).join('\\n'); })()";
}

// The host as the user knows the site: without "www.".
std::string HostOf(const std::string& uri) {
  const UriPtr parsed = ParseUri(uri.c_str());
  const char* host = parsed ? g_uri_get_host(parsed.get()) : nullptr;
  if (host == nullptr) {
    return "";
  }
  const std::string name(host);
  return name.starts_with("www.") ? name.substr(4) : name;
}

std::string Devices(bool video, bool audio) {
  if (video && audio) {
    return std::string(texts::kCamera) + texts::kAnd + texts::kMicrophone;
  }
  return video ? texts::kCamera : texts::kMicrophone;
}

}  // namespace

PageCapture::PageCapture(WebKitWebView* view, const Site& site, CaptureDecisions& decisions)
    : view_(view), site_(site), decisions_(decisions), cancellable_(g_cancellable_new()) {}

PageCapture::~PageCapture() {
  // The engine still calls back, told that it was cancelled.
  g_cancellable_cancel(cancellable_.get());
  for (auto* requests : {&reading_, &waiting_}) {
    for (auto& asked : *requests) {
      webkit_permission_request_deny(asked.request.get());
    }
  }
  waiting_.clear();
}

bool PageCapture::Take(WebKitPermissionRequest* request) {
  if (!WEBKIT_IS_USER_MEDIA_PERMISSION_REQUEST(request)) {
    return false;
  }
  auto* media = WEBKIT_USER_MEDIA_PERMISSION_REQUEST(request);
  Asked asked{.request = RetainGObject(request),
              .video = webkit_user_media_permission_is_for_video_device(media) != FALSE,
              .audio = webkit_user_media_permission_is_for_audio_device(media) != FALSE};
  // A shared screen is no camera; and only the site's pages ask.
  const bool screen = webkit_user_media_permission_is_for_display_device(media) != FALSE;
  if (screen || !(asked.video || asked.audio) || !site_.Contains(webkit_web_view_get_uri(view_))) {
    webkit_permission_request_deny(request);
    return true;
  }
  ReadDelegates(std::move(asked));
  return true;
}

void PageCapture::ReadDelegates(Asked asked) {
  const std::string script = DelegatesScript(asked.video, asked.audio);
  reading_.push_back(std::move(asked));
  webkit_web_view_evaluate_javascript(view_, script.c_str(), -1, kWorld, nullptr,
                                      cancellable_.get(), &PageCapture::OnDelegatesRead, this);
}

void PageCapture::OnDelegatesRead(GObject* view, GAsyncResult* result, gpointer self) {
  GError* error = nullptr;
  const GObjectPtr<JSCValue> value = AdoptGObject(
      webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, &error));
  const ErrorPtr failure(error);
  if (g_error_matches(failure.get(), G_IO_ERROR, G_IO_ERROR_CANCELLED)) {
    return;  // The view's capture is gone, and refused what it held.
  }
  Guarded([&] {
    auto* capture = static_cast<PageCapture*>(self);
    Asked asked = std::move(capture->reading_.front());
    capture->reading_.erase(capture->reading_.begin());
    if (failure || !value || !jsc_value_is_string(value.get())) {
      // What the page declares cannot be read: nobody can be named.
      webkit_permission_request_deny(asked.request.get());
      return;
    }
    const CharPtr sources(jsc_value_to_string(value.get()));
    capture->Decide(std::move(asked), capture->HostsOfOtherSites(sources.get()));
  });
}

std::vector<std::string> PageCapture::HostsOfOtherSites(const std::string& sources) const {
  std::vector<std::string> hosts;
  std::istringstream lines(sources);
  for (std::string source; std::getline(lines, source);) {
    const std::string host = HostOf(source);
    if (!host.empty() && !site_.Contains(source) &&
        std::find(hosts.begin(), hosts.end(), host) == hosts.end()) {
      hosts.push_back(host);
    }
  }
  std::sort(hosts.begin(), hosts.end());
  return hosts;
}

std::string PageCapture::Question(const Asked& asked,
                                  const std::vector<std::string>& delegates) const {
  std::string who = HostOf(site_.Origin());
  for (std::size_t i = 0; i < delegates.size(); ++i) {
    who += (i + 1 == delegates.size() ? texts::kAnd : ", ") + delegates[i];
  }
  return who + (delegates.empty() ? texts::kWantsToUse : texts::kWantToUse) +
         Devices(asked.video, asked.audio);
}

void PageCapture::Decide(Asked asked, const std::vector<std::string>& delegates) {
  const std::string question = Question(asked, delegates);
  if (const auto answer = decisions_.Of(question)) {
    if (*answer) {
      webkit_permission_request_allow(asked.request.get());
    } else {
      webkit_permission_request_deny(asked.request.get());
    }
    return;
  }
  if (!waiting_.empty()) {
    // One question at a time: the same one waits for its answer, another
    // is refused, and the page may ask it again once this one is answered.
    if (question == question_) {
      waiting_.push_back(std::move(asked));
    } else {
      webkit_permission_request_deny(asked.request.get());
    }
    return;
  }
  waiting_.push_back(std::move(asked));
  question_ = question;
  // The box answered before goes now, outside its own handler.
  box_ = std::make_unique<CaptureBox>(
      TopLevelWindowOf(GTK_WIDGET(view_)), question,
      [this, question](bool allowed, bool chosen) { Answered(question, allowed, chosen); });
  box_->show();
}

void PageCapture::Answered(const std::string& question, bool allowed, bool chosen) {
  // A box closed, or gone with its view, refuses this once and is asked
  // again.
  if (chosen) {
    decisions_.Keep(question, allowed);
  }
  for (const Asked& asked : waiting_) {
    if (allowed) {
      webkit_permission_request_allow(asked.request.get());
    } else {
      webkit_permission_request_deny(asked.request.get());
    }
  }
  waiting_.clear();
}

}  // namespace platform
