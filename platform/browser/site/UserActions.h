#pragma once

#include "platform/glib/SignalHandlers.h"

#include <webkit2/webkit2.h>

namespace platform {

// The user's actions in one view (a key or a button pressed in one of its
// documents), as the program's web process extension reports them: whose
// document the latest one went to, the site's or another site's, and
// whether it has brought about a new window or a launch of one of the
// user's programs yet, and a download. The engine's own signals say neither which frame
// asks nor how often one click was used.
//
// The view sees each press first and forgets whose the last action was;
// the extension then reports the action as it reaches the document, before
// the document's handlers run. Its message and whatever the action brings
// about come over the same connection from the web process, in order, so
// the view knows whose the action was before it is asked about its
// effects. An action no document reported (a document that never ran a
// script has no listener of ours) counts as another site's.
class UserActions {
 public:
  explicit UserActions(WebKitWebView* view);
  UserActions(const UserActions&) = delete;
  UserActions& operator=(const UserActions&) = delete;

  // Whether the latest action went anywhere but to a document of the site.
  // Before the first, there is none: a popup's first page comes with the
  // action of its opener, in the view that opened it.
  bool ByOtherSite() const { return acted_ && latest_ != Actor::Site; }
  // Takes the one new window or launch the latest action may bring about;
  // false once it is taken, and before any action.
  bool TakeOpening();
  // Takes the one download the latest action may bring about: only one of
  // the site's documents has; false once it is taken.
  bool TakeDownload();
  // Whether an action has gone to a document of another site since this
  // was last asked.
  bool TakeUseOfOtherSite();

 private:
  enum class Actor { Unknown, Site, OtherSite };

  static gboolean OnPress(GtkWidget*, GdkEvent*, gpointer self);
  static gboolean OnMessage(WebKitWebView*, WebKitUserMessage* message, gpointer self);

  SignalHandlers handlers_;
  Actor latest_ = Actor::Unknown;
  bool acted_ = false;
  bool opened_ = false;
  bool downloaded_ = false;
  bool otherSiteUsed_ = false;
};

}  // namespace platform
