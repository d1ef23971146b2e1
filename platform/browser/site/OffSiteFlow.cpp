#include "platform/browser/site/OffSiteFlow.h"

#include "platform/browser/site/FrameMessages.h"
#include "platform/glib/GLibPtr.h"

#include <algorithm>
#include <cstring>

namespace platform {

namespace {

// More navigations than a page starts before the engine asks about them.
constexpr std::size_t kAnnouncedLimit = 8;

// A view's flow, for the windows its page opens.
GQuark FlowOfView() { return g_quark_from_static_string("zolvat-off-site-flow"); }

OffSiteFlow* FlowOf(gpointer view) {
  return static_cast<OffSiteFlow*>(g_object_get_qdata(G_OBJECT(view), FlowOfView()));
}

}  // namespace

OffSiteFlow::OffSiteFlow(WebKitWebView* view, const Site& site, WebKitUserContentFilter* filter)
    : view_(view),
      contents_(webkit_web_view_get_user_content_manager(view)),
      filter_(filter),
      site_(site),
      handlers_(view) {
  Update();
  handlers_.Connect("user-message-received", G_CALLBACK(&OffSiteFlow::OnMessage), this);
  g_object_set_qdata(G_OBJECT(view), FlowOfView(), this);
}

OffSiteFlow::~OffSiteFlow() {
  // The view outlives its flow: its owner drops the view last.
  if (FlowOf(view_) == this) {
    g_object_set_qdata(G_OBJECT(view_), FlowOfView(), nullptr);
  }
}

gboolean OffSiteFlow::OnMessage(WebKitWebView*, WebKitUserMessage* message, gpointer self) {
  const char* name = webkit_user_message_get_name(message);
  auto* flow = static_cast<OffSiteFlow*>(self);
  if (std::strcmp(name, frames::kSiteFormToTop) == 0) {
    flow->Announced(webkit_user_message_get_parameters(message));
    return TRUE;
  }
  if (std::strcmp(name, frames::kSiteNavigatesTop) == 0) {
    flow->AnnouncedNavigation(webkit_user_message_get_parameters(message));
    return TRUE;
  }
  return FALSE;
}

void OffSiteFlow::Announced(GVariant* addresses) {
  if (addresses == nullptr || !g_variant_is_of_type(addresses, G_VARIANT_TYPE_STRING_ARRAY)) {
    return;
  }
  GVariantIter iter;
  g_variant_iter_init(&iter, addresses);
  const gchar* address = nullptr;
  bool elsewhere = false;
  while (g_variant_iter_next(&iter, "&s", &address)) {
    elsewhere = elsewhere || !site_.Contains(address);
  }
  // The engine has let the form's navigation through already (it asks the
  // extension only then), for the filter to judge; the filter judges the
  // request once the view has answered this form's submission, after this.
  // Should the form go to the site after all, the site's page turns the
  // filter on again as it comes.
  if (elsewhere) {
    Leave();
  }
}

void OffSiteFlow::AnnouncedNavigation(GVariant* navigation) {
  if (navigation == nullptr || !g_variant_is_of_type(navigation, G_VARIANT_TYPE("(sb)"))) {
    return;
  }
  const gchar* address = nullptr;
  gboolean form = FALSE;
  g_variant_get(navigation, "(&sb)", &address, &form);
  if (announced_.size() == kAnnouncedLimit) {
    announced_.pop_front();
  }
  announced_.push_back({address, form != FALSE});
}

bool OffSiteFlow::IsAnnounced(const char* uri) const {
  return std::any_of(announced_.begin(), announced_.end(),
                     [&](const auto& entry) { return entry.uri == uri; });
}

bool OffSiteFlow::TakeAnnounced(const char* uri, bool formsToo) {
  const auto found = std::find_if(announced_.begin(), announced_.end(), [&](const auto& entry) {
    return entry.uri == uri && (formsToo || !entry.form);
  });
  if (found == announced_.end()) {
    return false;
  }
  announced_.erase(found);
  return true;
}

void OffSiteFlow::Leave() {
  // The engine hands the change to the web process before the decision
  // that follows, on the same connection; a new process for the other site
  // starts with the view's contents as they are then.
  away_ = filter_ != nullptr;
  Update();
}

void OffSiteFlow::LendTo(WebKitWebView* window) {
  windows_.push_back(std::make_unique<WindowRef>(window));
  Update();
  // The engine judges the window's pages by the filters of all the windows
  // that led to it, up to the pane.
  const auto opener = opener_ != nullptr ? opener_->Get() : nullptr;
  if (OffSiteFlow* flow = opener != nullptr ? FlowOf(opener.get()) : nullptr) {
    flow->LendTo(window);
  }
}

void OffSiteFlow::Opened(WebKitWebView* window) {
  if (OffSiteFlow* flow = FlowOf(window)) {
    flow->opener_ = std::make_unique<WindowRef>(view_);
  }
}

void OffSiteFlow::OpenedForAnotherSite() {
  opened_ = true;
  Leave();
}

void OffSiteFlow::TopCommitted(const char* uri) {
  if (uri != nullptr && site_.Contains(uri)) {
    away_ = false;
  } else if (away_ && uri != nullptr) {
    shown_.insert(uri);
  }
  Update();
}

void OffSiteFlow::Update() {
  std::erase_if(windows_, [](const auto& window) { return window->IsGone(); });
  const bool wanted = filter_ != nullptr && !away_ && windows_.empty();
  if (wanted == applied_) {
    return;
  }
  if (wanted) {
    webkit_user_content_manager_add_filter(contents_, filter_);
  } else {
    webkit_user_content_manager_remove_filter(contents_, filter_);
  }
  applied_ = wanted;
}

GObjectPtr<GObject> OffSiteFlow::WindowRef::Get() {
  return GObjectPtr<GObject>(static_cast<GObject*>(g_weak_ref_get(&ref_)));
}

bool OffSiteFlow::WindowRef::IsGone() { return Get() == nullptr; }

}  // namespace platform
