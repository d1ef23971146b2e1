#pragma once

#include "platform/browser/site/FrameReport.h"
#include "platform/browser/site/WhoAsks.h"
#include "platform/glib/SignalHandlers.h"

#include <webkit2/webkit2.h>

#include <deque>
#include <optional>
#include <string>
#include <utility>

namespace platform {

// What a view knows of who asks, in one place: the reports of the
// program's web process extension (the user's actions, what the service's
// documents ask for, where the top frame's load goes), the program's and
// the user's own requests, and the navigations the view let through with
// whoever asked for them. The engine's signals never say which frame asks;
// the adapters (SiteNavigation, the boxes, printing, downloads) ask this,
// and the rule (who_asks) decides.
//
// One lifetime rule for all of it: each fact is used once, by the question
// it answers; what a page told is forgotten when the view's top frame
// commits another document, since the page that told it has gone; the
// program's and the user's own requests belong to no page, and the engine
// asks about them in the order they were made (one it drops for the next,
// as a burst of clicks goes, it never asks about), so one that is used
// takes those made before it with it; an action of the user lasts until
// the next.
class ViewEvidence {
 public:
  // Whom the user's latest key or button press in the view went to.
  enum class Action { None, Service, OtherSite };
  // The program's and the user's own requests of the view: a load, a
  // reload, and a step through the history, which only the user asks of
  // the program.
  enum class Own { Load, Reload, Step };

  explicit ViewEvidence(WebKitWebView* view);
  ViewEvidence(const ViewEvidence&) = delete;
  ViewEvidence& operator=(const ViewEvidence&) = delete;
  ~ViewEvidence();

  // The view's evidence; nullptr for a view of no policy of ours.
  static ViewEvidence* Of(WebKitWebView* view);

  // The program asks the engine for this next; address: where a load
  // goes (a reload and a step go where the engine finds them).
  void ExpectOwn(Own own, const std::string& address = {});
  // What the program asked for, if anything, that the engine asks about:
  // a load to the address, a reload or a step of the engine's kind of
  // navigation. It is used then, with those made before it.
  std::optional<Own> TakeOwn(const char* address, WebKitNavigationType type);

  // The view is a window that another view's page opened, by who: its
  // first page is what that one asked for.
  void OpenedBy(who_asks::Who who) { opener_ = who; }
  std::optional<who_asks::Who> TakeOpener() { return std::exchange(opener_, {}); }

  // A report of the kind, for the address if one is given; used then.
  std::optional<FrameReport> TakeReport(FrameReport::Kind kind, const char* address = nullptr);
  bool HasReport(FrameReport::Kind kind) const;
  // Where the top frame's load goes, as the extension told last: the web
  // process tells only of a change, so this is also where the load goes
  // that is to the address it had already.
  const std::optional<std::string>& TopLoadAddress() const { return topLoad_; }

  Action LatestAction() const { return action_; }
  // Whether a press came at all since the view was made.
  bool Acted() const { return acted_; }
  // Takes the one new window or launch the latest action may bring about.
  bool TakeOpening();
  // Takes the one file the latest action may save, in a service's document.
  bool TakeDownload();

  // A navigation the view let through, and who asked for it: its top
  // frame's load is judged by it if the top frame is the one that goes.
  struct Navigation {
    std::string address;
    who_asks::Who who = who_asks::Who::Unknown;
    // The engine's kind of navigation (a link, a form, a step...).
    WebKitNavigationType type = WEBKIT_NAVIGATION_TYPE_OTHER;
    // Whether it was known to be the top frame's when it was let through.
    bool topFrame = false;
  };
  void LetThrough(Navigation navigation);
  // The latest let through to the address; used then.
  std::optional<Navigation> TakeLetThrough(const std::string& address);

  // Where the view is, and who asked for its top frame's load under way,
  // as the adapter of its navigations found.
  void SetWhere(who_asks::Where where) { where_ = where; }
  who_asks::Where Where() const { return where_; }
  void SetTopLoadAsker(who_asks::Who who) { topLoadAsker_ = who; }
  who_asks::Who TopLoadAsker() const { return topLoadAsker_; }

  // The view's top frame committed another document.
  void PageLeft();

 private:
  static gboolean OnPress(GtkWidget*, GdkEvent*, gpointer self);
  static gboolean OnMessage(WebKitWebView*, WebKitUserMessage* message, gpointer self);
  void Reported(const FrameReport& report);

  WebKitWebView* view_;
  SignalHandlers handlers_;
  // The program's own requests, oldest first.
  struct OwnRequest {
    Own own;
    std::string address;
  };
  std::deque<OwnRequest> own_;
  std::optional<who_asks::Who> opener_;
  // What the page told, oldest first.
  std::deque<FrameReport> reports_;
  std::optional<std::string> topLoad_;
  std::deque<Navigation> letThrough_;
  Action action_ = Action::None;
  bool acted_ = false;
  bool opened_ = false;
  bool downloaded_ = false;
  who_asks::Where where_ = who_asks::Where::Site;
  who_asks::Who topLoadAsker_ = who_asks::Who::Unknown;
};

}  // namespace platform
