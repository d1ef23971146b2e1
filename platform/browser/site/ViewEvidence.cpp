#include "platform/browser/site/ViewEvidence.h"

#include "platform/glib/CallbackGuard.h"

#include <algorithm>
#include <cstring>

namespace platform {

namespace {

constexpr const char* kDataKey = "zolvat-view-evidence";
// Not part of the rule: a bound on what a page that reports without end
// (its navigations all cancelled, say) can make the view keep. The oldest
// go first; what a page asks is asked at once.
constexpr std::size_t kKeptAtMost = 64;

template <typename Item>
void Keep(std::deque<Item>& items, Item item) {
  if (items.size() == kKeptAtMost) {
    items.pop_front();
  }
  items.push_back(std::move(item));
}

}  // namespace

ViewEvidence::ViewEvidence(WebKitWebView* view) : view_(view), handlers_(view) {
  // Before the view hands the press on to its page.
  handlers_.Connect("button-press-event", G_CALLBACK(&ViewEvidence::OnPress), this);
  handlers_.Connect("key-press-event", G_CALLBACK(&ViewEvidence::OnPress), this);
  handlers_.Connect("user-message-received", G_CALLBACK(&ViewEvidence::OnMessage), this);
  g_object_set_data(G_OBJECT(view_), kDataKey, this);
}

ViewEvidence::~ViewEvidence() { g_object_set_data(G_OBJECT(view_), kDataKey, nullptr); }

ViewEvidence* ViewEvidence::Of(WebKitWebView* view) {
  return static_cast<ViewEvidence*>(g_object_get_data(G_OBJECT(view), kDataKey));
}

void ViewEvidence::ExpectOwn(Own own, const std::string& address) {
  // Not bounded: only the program adds to them, as fast as the user clicks,
  // and the engine's next question takes those it will not ask about.
  own_.push_back(OwnRequest{own, address});
}

std::optional<ViewEvidence::Own> ViewEvidence::TakeOwn(const char* address,
                                                       WebKitNavigationType type) {
  const auto found = std::find_if(own_.begin(), own_.end(), [&](const OwnRequest& request) {
    switch (request.own) {
      case Own::Load:
        return address != nullptr && request.address == address;
      case Own::Reload:
        return type == WEBKIT_NAVIGATION_TYPE_RELOAD;
      case Own::Step:
        return type == WEBKIT_NAVIGATION_TYPE_BACK_FORWARD;
    }
    return false;
  });
  if (found == own_.end()) {
    return std::nullopt;
  }
  const Own own = found->own;
  own_.erase(own_.begin(), std::next(found));
  return own;
}

std::optional<FrameReport> ViewEvidence::TakeReport(FrameReport::Kind kind, const char* address) {
  const auto found = std::find_if(reports_.rbegin(), reports_.rend(), [&](const FrameReport& r) {
    return r.kind == kind && (address == nullptr || r.address == address);
  });
  if (found == reports_.rend()) {
    return std::nullopt;
  }
  FrameReport report = *found;
  reports_.erase(std::next(found).base());
  return report;
}

bool ViewEvidence::HasReport(FrameReport::Kind kind) const {
  return std::any_of(reports_.begin(), reports_.end(),
                     [&](const FrameReport& report) { return report.kind == kind; });
}

bool ViewEvidence::TakeOpening() {
  if (!acted_ || opened_) {
    return false;
  }
  opened_ = true;
  return true;
}

bool ViewEvidence::TakeDownload() {
  if (!acted_ || action_ != Action::Service || downloaded_) {
    return false;
  }
  downloaded_ = true;
  return true;
}

void ViewEvidence::LetThrough(Navigation navigation) { Keep(letThrough_, std::move(navigation)); }

std::optional<ViewEvidence::Navigation> ViewEvidence::TakeLetThrough(const std::string& address) {
  const auto found = std::find_if(letThrough_.rbegin(), letThrough_.rend(),
                                  [&](const Navigation& n) { return n.address == address; });
  if (found == letThrough_.rend()) {
    return std::nullopt;
  }
  Navigation navigation = *found;
  letThrough_.erase(std::next(found).base());
  return navigation;
}

void ViewEvidence::PageLeft() {
  reports_.clear();
  letThrough_.clear();
}

gboolean ViewEvidence::OnPress(GtkWidget*, GdkEvent*, gpointer self) {
  auto* evidence = static_cast<ViewEvidence*>(self);
  evidence->action_ = Action::None;
  evidence->acted_ = true;
  evidence->opened_ = false;
  evidence->downloaded_ = false;
  return FALSE;
}

gboolean ViewEvidence::OnMessage(WebKitWebView*, WebKitUserMessage* message, gpointer self) {
  if (std::strcmp(webkit_user_message_get_name(message), FrameReport::kMessageName) != 0) {
    return FALSE;
  }
  const auto report = FrameReport::Decode(webkit_user_message_get_parameters(message));
  if (report.has_value()) {
    Guarded([&] { static_cast<ViewEvidence*>(self)->Reported(*report); });
  }
  return TRUE;
}

void ViewEvidence::Reported(const FrameReport& report) {
  switch (report.kind) {
    case FrameReport::Kind::Action:
      // The press reached the view first; this says whose document got it.
      action_ = report.speaks ? Action::Service : Action::OtherSite;
      return;
    case FrameReport::Kind::TopLoad:
      topLoad_ = report.address;
      return;
    default:
      // Only the service's documents tell what they ask for.
      if (report.speaks) {
        Keep(reports_, report);
      }
      return;
  }
}

}  // namespace platform
