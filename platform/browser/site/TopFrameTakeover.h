#pragma once

#include "platform/browser/site/Site.h"
#include "platform/browser/site/UserActions.h"

#include <webkit2/webkit2.h>

#include <deque>
#include <optional>
#include <set>
#include <string>

namespace platform {

// Keeps a view's top frame from a frame of another site that the user has
// used. Once the user has clicked or typed in such a frame, the engine lets
// it send the top frame anywhere for as long as its document lives, as
// browsers do, and never says which frame asks. From then on, a load of
// the top frame to a page of the site or to an empty page goes on only
// when one who speaks for the service asked for it: the program, the user
// in a document of the site, a document of the site (as the program's web
// process extension tells), or a step through the history or a reload,
// which a frame of another site cannot ask for. What else comes is what the
// frame set off: a document is refused before it commits; an empty page,
// which the engine commits at once, is taken back.
class TopFrameTakeover {
 public:
  TopFrameTakeover(WebKitWebView* view, const Site& site, UserActions& actions);
  TopFrameTakeover(const TopFrameTakeover&) = delete;
  TopFrameTakeover& operator=(const TopFrameTakeover&) = delete;

  // A navigation of the top frame or of an inner one that is let through;
  // redirect: whether a server sends a load there; vouched: whether one
  // who speaks for the service asked for it.
  void Asked(const char* uri, bool redirect, bool vouched);
  // A response to a load of the view's frames: returns whether it refused
  // it, as the top frame's document that a used frame sent it to.
  bool Refuse(WebKitResponsePolicyDecision* decision);
  void LoadChanged(WebKitLoadEvent event);

 private:
  struct Asking {
    std::string uri;
    bool redirect;
    bool vouched;
  };
  // The top frame's load under way.
  struct Load {
    // The navigation the engine asked about just before it began.
    std::optional<Asking> start;
    bool fromUsedPage = false;
    bool judged = false;
    bool takeover = false;
  };

  void NoteUse();
  // Whether the load, as it comes to the address, is one a used frame set
  // off; judged once, at the first address the load shows.
  bool IsTakeover(const char* uri);
  bool IsUnvouched(const char* uri) const;
  void ForgetLeftPages();
  void TakeBack();

  WebKitWebView* view_;
  const Site& site_;
  UserActions& actions_;
  // The navigations asked for lately, newest last.
  std::deque<Asking> asked_;
  // The history's entries whose documents had a frame of another site the
  // user used: the engine may bring such a document back from its memory
  // of pages, the frame as it was. Compared, never followed.
  std::set<const void*> usedPages_;
  Load load_;
  // The top frame's document the user had.
  std::string shown_;
};

}  // namespace platform
