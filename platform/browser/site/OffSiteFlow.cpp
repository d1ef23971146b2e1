#include "platform/browser/site/OffSiteFlow.h"

#include "platform/glib/GLibPtr.h"

namespace platform {

namespace {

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
      site_(site) {
  Update();
  g_object_set_qdata(G_OBJECT(view), FlowOfView(), this);
}

OffSiteFlow::~OffSiteFlow() {
  // The view outlives its flow: its owner drops the view last.
  if (FlowOf(view_) == this) {
    g_object_set_qdata(G_OBJECT(view_), FlowOfView(), nullptr);
  }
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

void OffSiteFlow::OpenedForAnotherSite() { Leave(); }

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
