#include "platform/browser/commands/PagePrinting.h"

#include "platform/base/TopLevelWindow.h"
#include "platform/base/UserTexts.h"
#include "platform/base/Warning.h"
#include "platform/browser/site/RuleLog.h"
#include "platform/browser/site/ViewEvidence.h"
#include "platform/glib/CallbackGuard.h"

#include <memory>
#include <string>
#include <string_view>

namespace platform {

namespace {

// The address of a document that a page of the service wrote into a new
// window: only the service's documents open windows of ours.
constexpr std::string_view kWrittenByOpener = "about:blank";

}  // namespace

PagePrinting::PagePrinting(WebKitWebView* view, const Site& site, const Resources& stored)
    : view_(view), site_(site), stored_(stored), viewHandlers_(view), barrier_(view) {
  viewHandlers_.Connect("print", G_CALLBACK(&PagePrinting::OnPrint), this);
}

void PagePrinting::Print() {
  const auto operation = AdoptGObject(webkit_print_operation_new(view_));
  // The engine keeps the operation until the page is printed.
  ShowDialog(operation.get(), true);
}

gboolean PagePrinting::OnPrint(WebKitWebView*, WebKitPrintOperation* operation, gpointer self) {
  return Guarded(TRUE, [&]() -> gboolean {
    auto* printing = static_cast<PagePrinting*>(self);
    const ViewEvidence* evidence = ViewEvidence::Of(printing->view_);
    if (evidence != nullptr && !evidence->HasReport(FrameReport::Kind::Print)) {
      // The engine's ask can overtake the page's report of it: decided
      // once the report would have been read. The page goes on meanwhile.
      std::shared_ptr<WebKitPrintOperation> kept(WEBKIT_PRINT_OPERATION(g_object_ref(operation)),
                                                 g_object_unref);
      printing->barrier_.After([printing, kept] { printing->ShowDialog(kept.get(), false); });
      return TRUE;
    }
    if (!printing->MayPrint(false)) {
      return TRUE;  // Taken, and nothing printed.
    }
    printing->Follow(operation);
    return FALSE;  // The engine shows its print dialog, over the view's window.
  });
}

void PagePrinting::ShowDialog(WebKitPrintOperation* operation, bool byUser) {
  Gtk::Window* window = TopLevelWindowOf(GTK_WIDGET(view_));
  if (window == nullptr || !MayPrint(byUser)) {
    return;
  }
  Follow(operation);
  webkit_print_operation_run_dialog(operation, window->gobj());
}

void PagePrinting::OnFailed(WebKitPrintOperation*, GError* error, gpointer self) {
  Guarded([&] { static_cast<PagePrinting*>(self)->ShowFailure(error); });
}

bool PagePrinting::MayPrint(bool byUser) const {
  using who_asks::Who;
  const char* uri = webkit_web_view_get_uri(view_);
  const who_asks::Where where = uri != nullptr && (site_.Contains(uri) || uri == kWrittenByOpener)
                                    ? who_asks::Where::Site
                                    : who_asks::Where::Flow;
  ViewEvidence* evidence = ViewEvidence::Of(view_);
  Who who = Who::Unknown;
  if (byUser) {
    who = Who::User;
  } else if (evidence != nullptr && evidence->TakeReport(FrameReport::Kind::Print).has_value()) {
    who = Who::Service;
  }
  return rule_log::Judge({who, who_asks::What::Print, where}) == who_asks::Verdict::GoOn;
}

void PagePrinting::Follow(WebKitPrintOperation* operation) {
  printHandlers_ = std::make_unique<SignalHandlers>(operation);
  printHandlers_->Connect("failed", G_CALLBACK(&PagePrinting::OnFailed), this);
}

void PagePrinting::ShowFailure(const GError* error) {
  const std::string message =
      texts::kCannotPrint + std::string(error != nullptr ? error->message : "");
  Gtk::Window* window = TopLevelWindowOf(GTK_WIDGET(view_));
  if (window == nullptr) {
    Warn(message);
    return;
  }
  failureShown_.reset();
  // Titled as the window it is over, whose page it was.
  failure_ = std::make_unique<ErrorBox>(stored_, window->get_title(), message, false);
  failure_->set_transient_for(*window);
  failureAnswered_ = false;
  failure_->signal_response().connect([this](int) {
    failureAnswered_ = true;
    failure_->hide();
  });
  failureShown_ =
      std::make_unique<BoxWithWindow>(*window, *failure_, [this] { return !failureAnswered_; });
}

}  // namespace platform
