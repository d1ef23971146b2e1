/*
 * Answers two signals of a web view, script dialogs and HTTP sign-in, with boxes over the view's
 * window. A handler that returns true has taken the ask; false leaves it to the engine. A script
 * dialog first passes the stop and the rule, is then counted, and gets a box whose answer may set
 * the stop. The owner has to pass load events to LoadChanged, or a stop would outlast its page.
 */
#include "platform/browser/dialogs/PageDialogs.h"

#include "platform/base/TopLevelWindow.h"
#include "platform/browser/site/RuleLog.h"
#include "platform/browser/site/ViewEvidence.h"
#include "platform/glib/CallbackGuard.h"

namespace platform {

// The site is kept by reference and must outlive this object; its domain is copied for the titles
// of the boxes.
PageDialogs::PageDialogs(WebKitWebView* view, const Site& site)
    : view_(view), site_(site), siteName_(site.Domain()), handlers_(view) {
  handlers_.Connect("script-dialog", G_CALLBACK(&PageDialogs::OnScriptDialog), this);
  handlers_.Connect("authenticate", G_CALLBACK(&PageDialogs::OnAuthenticate), this);
}

gboolean PageDialogs::OnScriptDialog(WebKitWebView*, WebKitScriptDialog* dialog, gpointer self) {
  // Unhandled, the engine shows its own box in the pane.
  return Guarded(false, [&] { return static_cast<PageDialogs*>(self)->ShowScriptDialog(dialog); });
}

gboolean PageDialogs::OnAuthenticate(WebKitWebView*, WebKitAuthenticationRequest* request,
                                     gpointer self) {
  return Guarded(false,
                 [&] { return static_cast<PageDialogs*>(self)->ShowAuthentication(request); });
}

void PageDialogs::LoadChanged(WebKitLoadEvent event) {
  // Not at the start of a load: until the commit the old page is still shown, and the load may yet
  // fail.
  if (event == WEBKIT_LOAD_COMMITTED) {
    stopped_ = false;
    recent_.clear();
  }
}

bool PageDialogs::ShowScriptDialog(WebKitScriptDialog* dialog) {
  if (stopped_ || !MayShow(dialog)) {
    ScriptDialogBox::AnswerUnasked(dialog);
    // Taken though no box is shown: with false the engine would show its own for a dialog just
    // refused.
    return true;
  }
  Gtk::Window* parent = Parent();
  if (parent == nullptr) {
    return false;
  }
  // A page waits on its dialog, so an earlier box is answered by now.
  scriptShown_.reset();
  // The old BoxWithWindow refers to the old box, so it went before this line replaces that box.
  // OneTooMany counts as it answers: call it once a box, and only for one that is shown.
  script_ = std::make_unique<ScriptDialogBox>(*parent, dialog, OneTooMany(), siteName_);
  script_->signal_response().connect([this](int) {
    if (script_ != nullptr && script_->StopsPageDialogs()) {
      stopped_ = true;
    }
  });
  // Made last, as it may present the box at once, and its check reads script_.
  scriptShown_ =
      std::make_unique<BoxWithWindow>(*parent, *script_, [this] { return !script_->IsAnswered(); });
  // The box is still up at this point; it holds its own reference to the dialog and answers it
  // later.
  return true;
}

bool PageDialogs::MayShow(WebKitScriptDialog* dialog) const {
  using who_asks::Who;
  ViewEvidence* evidence = ViewEvidence::Of(view_);
  if (evidence == nullptr) {
    return false;
  }
  const bool leaving =
      webkit_script_dialog_get_dialog_type(dialog) == WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM;
  Who who = Who::Unknown;
  // Flow is tested first, so even a question before leaving counts as the flow's there. Only a box
  // that is neither reaches TakeReport.
  if (evidence->Where() == who_asks::Where::Flow) {
    who = Who::Flow;
  } else if (leaving) {
    // The page the user would leave asks, which the engine does not name:
    // the view's own, whose frames of other sites ask no such question.
    who = site_.Contains(webkit_web_view_get_uri(view_)) ? Who::Service : Who::Unknown;
  } else if (evidence->TakeReport(FrameReport::Kind::Box).has_value()) {
    who = Who::Service;
  }
  const who_asks::What what = leaving ? who_asks::What::LeaveBox : who_asks::What::Box;
  return rule_log::Judge({who, what, evidence->Where()}) == who_asks::Verdict::GoOn;
}

// Counts over a sliding window; the times are in order, so the oldest is in front. Boxes at 0, 2
// and 4 seconds make three, and the third offers the stop. At 0, 3 and 6 seconds the first is
// dropped as older than five, and two remain.
bool PageDialogs::OneTooMany() {
  const Clock::time_point now = Clock::now();
  while (!recent_.empty() && now - recent_.front() > kStopWindow) {
    recent_.pop_front();
  }
  recent_.push_back(now);
  return recent_.size() >= kBoxesBeforeStop;
}

bool PageDialogs::ShowAuthentication(WebKitAuthenticationRequest* request) {
  Gtk::Window* parent = Parent();
  // One sign-in at a time: replacing an unanswered box would withdraw its request. A second
  // request meanwhile is left to the engine.
  const bool busy = authentication_ != nullptr && !authentication_->IsAnswered();
  if (parent == nullptr || busy || !AuthenticationBox::Handles(request)) {
    return false;
  }
  // Asked again after a refusal, the box keeps the name the user gave.
  const std::string user =
      authentication_ != nullptr && webkit_authentication_request_is_retry(request)
          ? authentication_->UserName()
          : "";
  // The name was read from the old box above, before that box is replaced; its keeper goes first,
  // as with script dialogs.
  authenticationShown_.reset();
  authentication_ = std::make_unique<AuthenticationBox>(*parent, request, user);
  authenticationShown_ = std::make_unique<BoxWithWindow>(
      *parent, *authentication_, [this] { return !authentication_->IsAnswered(); });
  return true;
}

// Looked up for each ask; on null both callers return false.
Gtk::Window* PageDialogs::Parent() const { return TopLevelWindowOf(GTK_WIDGET(view_)); }

}  // namespace platform
