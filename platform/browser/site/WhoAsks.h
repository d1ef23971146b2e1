#pragma once

#include <span>

// The rule by which a view answers what a page asks of it, decided by who
// asks. It is pure: the facts come from the view's evidence (ViewEvidence)
// and the engine's signals, gathered where they are known, and what the
// verdict makes the engine do is the adapters' (SiteNavigation, the boxes,
// printing, downloads, permissions). A case found missing later is a row of
// the table in WhoAsks.cpp.
namespace platform::who_asks {

// Who asks, as far as the facts tell. A document speaks for the service
// when it is of the site and so is every frame above it, up to the view's
// top frame.
enum class Who {
  // The program itself: its first pages, Home, Refresh, our own pages and
  // their reloads.
  Program,
  // The user: the picture buttons, the keys and the mouse's buttons of the
  // program, or a click or key in a document that speaks for the service.
  User,
  // A document that speaks for the service, by itself (its script, a
  // refresh, its server's redirect of a load it started).
  Service,
  // The same, while it holds the user's activation, as the engine tells:
  // a click in it, or in one of its frames that the frame handed on to it
  // (a widget's button).
  ServiceActive,
  // A document that does not speak for the service, on the user's click in
  // it: a frame of another site, or a page of the site framed by one.
  OtherSite,
  // The page of another site that the view shows in one of the service's
  // flows through other sites, and its frames.
  Flow,
  // Nothing tells who: a frame of another site by its own script, an
  // opener's page of another site, or no one the program knows.
  Unknown,
};

enum class What {
  // A navigation of the view's top frame, known to be the top frame's:
  TopToSite,        // to a page of the site
  TopToOtherSite,   // to another site by a script, a refresh or a redirect
  LinkToOtherSite,  // to another site by a link
  FormToOtherSite,  // to another site by a form
  TopToEmpty,       // to about:, data: or another site's blob: page
  StepToSite,       // a step through its history to a page of the site
  StepIntoFlow,     // a step to another site's page it showed in a flow
  TopFrameFile,     // its navigation came to a file of the site
  // A navigation of one of the view's frames, perhaps the top frame (the
  // engine does not say which), judged again as the top frame's where it is:
  FrameToSite,
  FrameToOtherSite,
  FrameToEmpty,
  // Either: mailto: or tel:, for the user's own programs; or any other
  // scheme (file: and the programs' own).
  Launch,
  OtherScheme,
  // A new window: for a page of the site (or empty, for its opener to
  // fill); for another site's page by the site's script (a provider's
  // sign-in); for another site's page by a link or a form.
  WindowForSite,
  WindowForOtherSite,
  LinkWindowForOtherSite,
  // What a document asks beside navigations.
  Box,       // an alert, confirm or prompt
  LeaveBox,  // the question before leaving a page (beforeunload)
  Print,
  Download,         // a file of the site on the user's action
  FurtherDownload,  // a further file without a new action
  Notification,
  Capture,  // the camera or the microphone
  OtherPermission,
};

enum class Where {
  // The view shows a page of the site: a pane, or a window of the site.
  Site,
  // The view shows another site's page in one of the service's flows: a
  // pane, or a provider's sign-in window.
  Flow,
};

enum class Verdict {
  GoOn,
  Refuse,
  // The address goes to the user's own browser or program instead, once
  // for the user's action.
  OpenInBrowserOnce,
  // The view shows another site's page, with the strip that names it; a
  // window opens for it as a flow of its own.
  ShowWithStrip,
  // Refused, but the engine shows such a page at once: the view goes back
  // to the page it had.
  GoBack,
  // The user is asked, in a box over the window.
  AskUser,
};

struct Question {
  Who who;
  What what;
  Where where;
};

// One row of the rule: the first row that matches a question decides it;
// none matching, the question is refused. An empty list matches any.
struct Row {
  std::span<const Who> who;
  std::span<const What> what;
  std::span<const Where> where;
  Verdict verdict;
};

Verdict Judge(const Question& question);

// The rule's rows, top to bottom, and the one that decides a question
// (nullptr: none does, and it is refused).
std::span<const Row> Rows();
const Row* DecidingRow(const Question& question);

const char* NameOf(Who who);
const char* NameOf(What what);
const char* NameOf(Where where);
const char* NameOf(Verdict verdict);

}  // namespace platform::who_asks
