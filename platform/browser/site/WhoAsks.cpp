#include "platform/browser/site/WhoAsks.h"

#include <algorithm>
#include <array>

namespace platform::who_asks {

namespace {

template <typename... Items>
constexpr auto List(Items... items) {
  return std::array{items...};
}

// Any of these.
constexpr std::span<const Who> kAnyone{};
constexpr std::span<const What> kAnything{};
constexpr std::span<const Where> kAnywhere{};

constexpr auto kProgram = List(Who::Program);
constexpr auto kUser = List(Who::User);
constexpr auto kService = List(Who::Service, Who::ServiceActive);
constexpr auto kServiceActive = List(Who::ServiceActive);
constexpr auto kOtherSite = List(Who::OtherSite);
constexpr auto kOtherSiteOrFlow = List(Who::OtherSite, Who::Flow);
constexpr auto kFramesIntoTheSite = List(What::FrameToSite, What::FrameToEmpty);
constexpr auto kFlow = List(Who::Flow);

constexpr auto kSite = List(Where::Site);
constexpr auto kInFlow = List(Where::Flow);

constexpr auto kTopToSite = List(What::TopToSite, What::TopToEmpty);
constexpr auto kToOtherSiteByItself = List(What::TopToOtherSite, What::FormToOtherSite);
constexpr auto kAnyToOtherSite =
    List(What::TopToOtherSite, What::FormToOtherSite, What::LinkToOtherSite);
constexpr auto kFrames = List(What::FrameToSite, What::FrameToOtherSite, What::FrameToEmpty);
constexpr auto kFramesOfOtherSites = List(What::FrameToOtherSite);
constexpr auto kSteps = List(What::StepToSite, What::StepIntoFlow);
constexpr auto kLinkToOtherSite = List(What::LinkToOtherSite);
constexpr auto kLinkOrFormToOtherSite = List(What::LinkToOtherSite, What::FormToOtherSite);
constexpr auto kStepToSite = List(What::StepToSite);
constexpr auto kStepIntoFlow = List(What::StepIntoFlow);
constexpr auto kTopToEmpty = List(What::TopToEmpty);
constexpr auto kTopToSitePage = List(What::TopToSite);
constexpr auto kUsersPrograms = List(What::Launch, What::LinkWindowForOtherSite);
constexpr auto kLinkWindow = List(What::LinkWindowForOtherSite);
constexpr auto kWindowForSite = List(What::WindowForSite);
constexpr auto kWindowForOtherSite = List(What::WindowForOtherSite);
constexpr auto kLaunchOnly = List(What::Launch);
constexpr auto kPagesOwn =
    List(What::Box, What::LeaveBox, What::Print, What::TopFrameFile, What::Notification);
constexpr auto kUsersOwn = List(What::Print, What::Download, What::TopFrameFile);
constexpr auto kFurtherDownload = List(What::FurtherDownload);
constexpr auto kCapture = List(What::Capture);

// Read top to bottom; the first row that matches decides.
constexpr auto kRows = std::to_array<Row>({
    // The program's own requests, whatever the page shows.
    {kProgram, kAnything, kAnywhere, Verdict::GoOn},

    // The user, with the program's buttons and keys or in a document that
    // speaks for the service. A link to another site is the user's way
    // there, in their own browser; a form is a flow of the service (a
    // payment's confirmation at the bank), as is its server's redirect.
    {kUser, kTopToSite, kAnywhere, Verdict::GoOn},
    {kUser, kStepToSite, kAnywhere, Verdict::GoOn},
    {kUser, kStepIntoFlow, kAnywhere, Verdict::ShowWithStrip},
    {kUser, kLinkToOtherSite, kSite, Verdict::OpenInBrowserOnce},
    {kUser, kAnyToOtherSite, kAnywhere, Verdict::ShowWithStrip},
    {kUser, kFrames, kAnywhere, Verdict::GoOn},
    {kUser, kUsersPrograms, kAnywhere, Verdict::OpenInBrowserOnce},
    {kUser, kWindowForSite, kSite, Verdict::GoOn},
    // Printing and saving what the view shows: the service's pages only.
    {kUser, kUsersOwn, kSite, Verdict::GoOn},

    // A document that speaks for the service, by itself: it steers its own
    // view, into the service's flows through other sites too, but only the
    // user steps into a flow's page again; a link its script clicks is no
    // way to another site, nor a program of the user's.
    {kService, kTopToSite, kAnywhere, Verdict::GoOn},
    {kService, kStepToSite, kAnywhere, Verdict::GoOn},
    {kService, kToOtherSiteByItself, kAnywhere, Verdict::ShowWithStrip},
    {kService, kFrames, kAnywhere, Verdict::GoOn},
    {kService, kPagesOwn, kSite, Verdict::GoOn},
    {kService, kFurtherDownload, kSite, Verdict::AskUser},
    {kService, kCapture, kSite, Verdict::AskUser},
    // What a click asks, even one handed on to it: one window (or the
    // user's program) for one click.
    {kServiceActive, kWindowForSite, kSite, Verdict::GoOn},
    {kServiceActive, kWindowForOtherSite, kSite, Verdict::ShowWithStrip},
    {kServiceActive, kLaunchOnly, kSite, Verdict::OpenInBrowserOnce},

    // A flow's page of another site goes its own way through its own pages
    // and back to the site, under the strip; it cannot blank its view (and
    // so take the strip away) while the view is not back on the site.
    {kFlow, kTopToSitePage, kInFlow, Verdict::GoOn},
    {kFlow, kAnyToOtherSite, kInFlow, Verdict::ShowWithStrip},
    {kFlow, kSteps, kInFlow, Verdict::GoOn},
    {kFlow, kTopToEmpty, kInFlow, Verdict::GoBack},
    {kFlow, kFrames, kInFlow, Verdict::GoOn},

    // A document that does not speak for the service gets nothing beyond
    // its frame: its own frame shows other sites' pages; its links to them
    // (and forms a click sends) open where they would in a browser, the
    // user's. It never steers a top frame, nor into the site's pages.
    {kOtherSite, kFramesOfOtherSites, kAnywhere, Verdict::GoOn},
    {kOtherSite, kFramesIntoTheSite, kAnywhere, Verdict::Refuse},
    {kOtherSite, kLinkOrFormToOtherSite, kSite, Verdict::OpenInBrowserOnce},
    {kOtherSiteOrFlow, kLinkWindow, kAnywhere, Verdict::OpenInBrowserOnce},

    // Nobody known: the frames show what their pages put in them, as in
    // any browser; an empty page it puts in the top frame is taken back.
    {kAnyone, kFrames, kSite, Verdict::GoOn},
    {kAnyone, kTopToEmpty, kAnywhere, Verdict::GoBack},
});

template <typename Item>
bool Matches(std::span<const Item> items, Item item) {
  return items.empty() || std::find(items.begin(), items.end(), item) != items.end();
}

}  // namespace

std::span<const Row> Rows() { return kRows; }

const Row* DecidingRow(const Question& question) {
  const auto row = std::find_if(kRows.begin(), kRows.end(), [&](const Row& candidate) {
    return Matches(candidate.who, question.who) && Matches(candidate.what, question.what) &&
           Matches(candidate.where, question.where);
  });
  return row != kRows.end() ? &*row : nullptr;
}

Verdict Judge(const Question& question) {
  const Row* row = DecidingRow(question);
  return row != nullptr ? row->verdict : Verdict::Refuse;
}

const char* NameOf(Who who) {
  switch (who) {
    case Who::Program:
      return "Program";
    case Who::User:
      return "User";
    case Who::Service:
      return "Service";
    case Who::ServiceActive:
      return "ServiceActive";
    case Who::OtherSite:
      return "OtherSite";
    case Who::Flow:
      return "Flow";
    case Who::Unknown:
      return "Unknown";
  }
  return "";
}

const char* NameOf(What what) {
  switch (what) {
    case What::TopToSite:
      return "TopToSite";
    case What::TopToOtherSite:
      return "TopToOtherSite";
    case What::LinkToOtherSite:
      return "LinkToOtherSite";
    case What::FormToOtherSite:
      return "FormToOtherSite";
    case What::TopToEmpty:
      return "TopToEmpty";
    case What::StepToSite:
      return "StepToSite";
    case What::StepIntoFlow:
      return "StepIntoFlow";
    case What::TopFrameFile:
      return "TopFrameFile";
    case What::FrameToSite:
      return "FrameToSite";
    case What::FrameToOtherSite:
      return "FrameToOtherSite";
    case What::FrameToEmpty:
      return "FrameToEmpty";
    case What::Launch:
      return "Launch";
    case What::OtherScheme:
      return "OtherScheme";
    case What::WindowForSite:
      return "WindowForSite";
    case What::WindowForOtherSite:
      return "WindowForOtherSite";
    case What::LinkWindowForOtherSite:
      return "LinkWindowForOtherSite";
    case What::Box:
      return "Box";
    case What::LeaveBox:
      return "LeaveBox";
    case What::Print:
      return "Print";
    case What::Download:
      return "Download";
    case What::FurtherDownload:
      return "FurtherDownload";
    case What::Notification:
      return "Notification";
    case What::Capture:
      return "Capture";
    case What::OtherPermission:
      return "OtherPermission";
  }
  return "";
}

const char* NameOf(Where where) { return where == Where::Site ? "Site" : "Flow"; }

const char* NameOf(Verdict verdict) {
  switch (verdict) {
    case Verdict::GoOn:
      return "GoOn";
    case Verdict::Refuse:
      return "Refuse";
    case Verdict::OpenInBrowserOnce:
      return "OpenInBrowserOnce";
    case Verdict::ShowWithStrip:
      return "ShowWithStrip";
    case Verdict::GoBack:
      return "GoBack";
    case Verdict::AskUser:
      return "AskUser";
  }
  return "";
}

}  // namespace platform::who_asks
