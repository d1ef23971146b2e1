// The rule by which the views answer what pages ask, read without the
// engine: who asks decides. The service's documents and the user get what
// a browser gives a page; a document that does not speak for the service
// gets nothing beyond its frame; a flow's page of another site goes its own
// way under the strip; what nobody is known to have asked for is refused.
#include "platform/browser/site/WhoAsks.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

using platform::who_asks::Question;
using platform::who_asks::Verdict;
using platform::who_asks::What;
using platform::who_asks::Where;
using platform::who_asks::Who;
namespace who_asks = platform::who_asks;

// Checks the rule that turns a question (who asks, what for, and where) into a verdict, from two
// sides. A table pairs single questions with the verdict expected of each, and a parameterized
// test runs once for each entry. Further tests cross the askers, the requests and the places with
// one another and hold each verdict against a general promise, so a combination that the table
// leaves out is still judged. The last test ties the two together: it looks up which row of the
// rule decides each table entry and wants no row left over. A new row therefore needs a new entry
// here.
struct RuleCase {
  // Becomes the last part of the test's name, so GoogleTest wants it unique in the table and made
  // of letters, digits and underscores alone.
  const char* name;
  // Filled in the order who, what, where.
  Question question;
  Verdict verdict;
};

// Puts a question into words for a failure's message, since the tests that loop over many
// questions would otherwise not tell which one failed.
std::string Describe(const Question& q) {
  // Starting from a std::string makes each + that follows a joining of strings.
  return std::string(who_asks::NameOf(q.who)) + " " + who_asks::NameOf(q.what) + " " +
         who_asks::NameOf(q.where);
}

// Short names for the third field of a question, which tells where the view stands when it is
// asked, not where the request leads: the user's step back into a flow is StepIntoFlow with kSite,
// and a flow's return to the site is TopToSite with kFlow.
constexpr Where kSite = Where::Site;
constexpr Where kFlow = Where::Flow;

// Each case a promise of the program, the holes found in it among them.
constexpr RuleCase kCases[] = {
    {"TheProgramsOwnLoad", {Who::Program, What::TopToSite, kSite}, Verdict::GoOn},
    {"TheProgramsLoadInAFlow", {Who::Program, What::TopToOtherSite, kFlow}, Verdict::GoOn},

    {"TheUsersLinkOnTheSite", {Who::User, What::TopToSite, kSite}, Verdict::GoOn},
    {"TheUsersBack", {Who::User, What::StepToSite, kSite}, Verdict::GoOn},
    {"TheUsersBackIntoAFlow", {Who::User, What::StepIntoFlow, kSite}, Verdict::ShowWithStrip},
    {"TheUsersLinkToAnotherSite",
     {Who::User, What::LinkToOtherSite, kSite},
     Verdict::OpenInBrowserOnce},
    {"TheUsersFormToTheBank", {Who::User, What::FormToOtherSite, kSite}, Verdict::ShowWithStrip},
    {"TheUsersLinkThatTheSitesServerRedirects",
     {Who::User, What::TopToOtherSite, kSite},
     Verdict::ShowWithStrip},
    {"TheUsersClickInAFrame", {Who::User, What::FrameToOtherSite, kSite}, Verdict::GoOn},
    {"TheUsersMailLink", {Who::User, What::Launch, kSite}, Verdict::OpenInBrowserOnce},
    {"TheUsersNewWindowLinkToAnotherSite",
     {Who::User, What::LinkWindowForOtherSite, kSite},
     Verdict::OpenInBrowserOnce},
    {"TheUsersNewWindowLinkOnTheSite", {Who::User, What::WindowForSite, kSite}, Verdict::GoOn},
    {"TheUsersPrint", {Who::User, What::Print, kSite}, Verdict::GoOn},
    {"TheUsersPrintOfAFlowsPage", {Who::User, What::Print, kFlow}, Verdict::Refuse},
    {"TheUsersDownload", {Who::User, What::Download, kSite}, Verdict::GoOn},
    {"TheUsersLocalFile", {Who::User, What::OtherScheme, kSite}, Verdict::Refuse},

    {"TheSitesScriptSteersItsPane", {Who::Service, What::TopToSite, kSite}, Verdict::GoOn},
    {"TheSitesScriptBlanksItsPane", {Who::Service, What::TopToEmpty, kSite}, Verdict::GoOn},
    {"TheSitesHistoryBack", {Who::Service, What::StepToSite, kSite}, Verdict::GoOn},
    {"TheSitesHistoryBackIntoAFlow", {Who::Service, What::StepIntoFlow, kSite}, Verdict::Refuse},
    {"TheSitesScriptSubmitsAPayment",
     {Who::Service, What::FormToOtherSite, kSite},
     Verdict::ShowWithStrip},
    {"TheSitesRefreshToAnotherSite",
     {Who::Service, What::TopToOtherSite, kSite},
     Verdict::ShowWithStrip},
    {"TheSitesScriptClickedLinkToAnotherSite",
     {Who::Service, What::LinkToOtherSite, kSite},
     Verdict::Refuse},
    {"TheSitesFrames", {Who::Service, What::FrameToSite, kSite}, Verdict::GoOn},
    {"TheSitesBox", {Who::Service, What::Box, kSite}, Verdict::GoOn},
    {"TheSitesLeaveQuestion", {Who::Service, What::LeaveBox, kSite}, Verdict::GoOn},
    {"TheSitesPrint", {Who::Service, What::Print, kSite}, Verdict::GoOn},
    {"TheSitesNotification", {Who::Service, What::Notification, kSite}, Verdict::GoOn},
    {"TheTopFramesFileOfTheSite", {Who::Service, What::TopFrameFile, kSite}, Verdict::GoOn},
    {"TheSitesFurtherFile", {Who::Service, What::FurtherDownload, kSite}, Verdict::AskUser},
    {"TheSitesFirstFileWithoutAnAction", {Who::Service, What::Download, kSite}, Verdict::Refuse},
    {"TheSitesCamera", {Who::Service, What::Capture, kSite}, Verdict::AskUser},
    {"TheSitesOtherPermission", {Who::Service, What::OtherPermission, kSite}, Verdict::Refuse},
    {"TheSitesWindowWithoutAClick", {Who::Service, What::WindowForSite, kSite}, Verdict::Refuse},
    {"TheSitesWindowOnAClick", {Who::ServiceActive, What::WindowForSite, kSite}, Verdict::GoOn},
    {"TheSitesSignInWindowOfAProvider",
     {Who::ServiceActive, What::WindowForOtherSite, kSite},
     Verdict::ShowWithStrip},
    {"TheSitesMailWindowOnAClick",
     {Who::ServiceActive, What::Launch, kSite},
     Verdict::OpenInBrowserOnce},
    {"TheSitesMailScriptWithoutAClick", {Who::Service, What::Launch, kSite}, Verdict::Refuse},
    {"TheSitesStepOnAClickHandedOn", {Who::ServiceActive, What::TopToSite, kSite}, Verdict::GoOn},

    {"AFlowReturnsToTheSite", {Who::Flow, What::TopToSite, kFlow}, Verdict::GoOn},
    {"AFlowGoesOnThroughItsPages",
     {Who::Flow, What::FormToOtherSite, kFlow},
     Verdict::ShowWithStrip},
    {"AFlowsLinkStaysInThePane", {Who::Flow, What::LinkToOtherSite, kFlow}, Verdict::ShowWithStrip},
    {"AFlowStepsThroughItsOwnPages", {Who::Flow, What::StepIntoFlow, kFlow}, Verdict::GoOn},
    {"AFlowBlanksItsViewToTakeTheStripAway", {Who::Flow, What::TopToEmpty, kFlow}, Verdict::GoBack},
    {"AFlowsFrames", {Who::Flow, What::FrameToOtherSite, kFlow}, Verdict::GoOn},
    {"AFlowsLeaveQuestionUnderTheServicesName",
     {Who::Flow, What::LeaveBox, kFlow},
     Verdict::Refuse},
    {"AFlowsBox", {Who::Flow, What::Box, kFlow}, Verdict::Refuse},
    {"AFlowsPrint", {Who::Flow, What::Print, kFlow}, Verdict::Refuse},
    {"AFlowsDownload", {Who::Flow, What::Download, kFlow}, Verdict::Refuse},
    {"AFlowsNewWindowLink",
     {Who::Flow, What::LinkWindowForOtherSite, kFlow},
     Verdict::OpenInBrowserOnce},
    {"AFlowsNotification", {Who::Flow, What::Notification, kFlow}, Verdict::Refuse},

    {"AnotherSitesFrameGoesItsOwnWay",
     {Who::OtherSite, What::FrameToOtherSite, kSite},
     Verdict::GoOn},
    {"AnotherSitesClickIntoTheSite", {Who::OtherSite, What::FrameToSite, kSite}, Verdict::Refuse},
    {"AnotherSitesClickToABlankPage", {Who::OtherSite, What::FrameToEmpty, kSite}, Verdict::Refuse},
    {"AnotherSitesLinkForTheTopFrame",
     {Who::OtherSite, What::LinkToOtherSite, kSite},
     Verdict::OpenInBrowserOnce},
    {"AnotherSitesClickedFormForTheTopFrame",
     {Who::OtherSite, What::FormToOtherSite, kSite},
     Verdict::OpenInBrowserOnce},
    {"AnotherSitesScriptOnAClickSteersTheTop",
     {Who::OtherSite, What::TopToOtherSite, kSite},
     Verdict::Refuse},
    {"AnotherSitesClickSendsTheTopToTheSite",
     {Who::OtherSite, What::TopToSite, kSite},
     Verdict::Refuse},
    {"AnotherSitesClickBlanksTheTop", {Who::OtherSite, What::TopToEmpty, kSite}, Verdict::GoBack},
    {"AnotherSitesClickStepsTheHistory",
     {Who::OtherSite, What::StepToSite, kSite},
     Verdict::Refuse},
    {"AnotherSitesNewWindowLink",
     {Who::OtherSite, What::LinkWindowForOtherSite, kSite},
     Verdict::OpenInBrowserOnce},
    {"AnotherSitesWindowForTheSite", {Who::OtherSite, What::WindowForSite, kSite}, Verdict::Refuse},
    {"AnotherSitesMailLink", {Who::OtherSite, What::Launch, kSite}, Verdict::Refuse},
    {"AnotherSitesDownload", {Who::OtherSite, What::Download, kSite}, Verdict::Refuse},
    {"AnotherSitesBox", {Who::OtherSite, What::Box, kSite}, Verdict::Refuse},

    {"AFrameShowsWhatItsPagePutsInIt",
     {Who::Unknown, What::FrameToOtherSite, kSite},
     Verdict::GoOn},
    {"AFrameOfTheSite", {Who::Unknown, What::FrameToSite, kSite}, Verdict::GoOn},
    {"AnUntouchedFrameSendsTheTopToTheSite",
     {Who::Unknown, What::TopToSite, kSite},
     Verdict::Refuse},
    {"AnUntouchedFrameSendsTheTopElsewhere",
     {Who::Unknown, What::TopToOtherSite, kSite},
     Verdict::Refuse},
    {"AnUntouchedFrameBlanksTheTop", {Who::Unknown, What::TopToEmpty, kSite}, Verdict::GoBack},
    {"AnUntouchedFrameStepsTheHistory", {Who::Unknown, What::StepToSite, kSite}, Verdict::Refuse},
    {"AnUntouchedFrameStepsIntoAFlow", {Who::Unknown, What::StepIntoFlow, kSite}, Verdict::Refuse},
    {"AnOpenerOfAnotherSiteBlanksThePane",
     {Who::Unknown, What::TopToEmpty, kSite},
     Verdict::GoBack},
    {"AnUntoldBox", {Who::Unknown, What::Box, kSite}, Verdict::Refuse},
    {"AnUntoldPrint", {Who::Unknown, What::Print, kSite}, Verdict::Refuse},
    {"AnUntoldWindow", {Who::Unknown, What::WindowForSite, kSite}, Verdict::Refuse},
    {"AFileOfATopFrameLoadNobodyAskedFor",
     {Who::Unknown, What::TopFrameFile, kSite},
     Verdict::Refuse},
};

// Needs no state of its own: the rule is asked through free functions, and the parameter carries
// both the question and the answer expected.
class WhoAsksTest : public ::testing::TestWithParam<RuleCase> {};

TEST_P(WhoAsksTest, TheRuleAnswersWhoAsks) {
  const RuleCase& c = GetParam();
  // Compares the verdicts by name, so that a failure prints two readable words and not two enum
  // values. The std::string on one side makes this a comparison of text.
  EXPECT_EQ(who_asks::NameOf(who_asks::Judge(c.question)), std::string(who_asks::NameOf(c.verdict)))
      << Describe(c.question);
}

// Names each test after its entry in place of a running number, for instance
// Cases/WhoAsksTest.TheRuleAnswersWhoAsks/TheUsersBack, so a name stays the same when entries are
// added above it.
INSTANTIATE_TEST_SUITE_P(Cases, WhoAsksTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// What the cases above do not name, the promise still holds for, over every
// question there is.
constexpr Who kEveryone[] = {Who::Program,   Who::User, Who::Service, Who::ServiceActive,
                             Who::OtherSite, Who::Flow, Who::Unknown};
// Written out by hand, as is the list of askers above: a value added to either enum is left out of
// the promises below until it is added here too.
constexpr Where kEverywhere[] = {Where::Site, Where::Flow};

// Judges each combination and hands the question and its verdict to the check, which picks out the
// questions it is about. With seven askers and two places, each kind of request is judged fourteen
// times.
template <typename Check>
void ForEveryQuestion(Check check) {
  for (const Who who : kEveryone) {
    // Counts through the enum's values, which holds as long as they run from 0 without gaps and
    // OtherPermission is the last. A request added behind it would go unasked here.
    for (int what = 0; what <= static_cast<int>(What::OtherPermission); ++what) {
      for (const Where where : kEverywhere) {
        const Question question{who, static_cast<What>(what), where};
        check(question, who_asks::Judge(question));
      }
    }
  }
}

// Tells requests that load a frame from those that concern the top page, a window or anything
// else, whichever of the three targets the frame is sent to.
bool IsFrames(What what) {
  return what == What::FrameToSite || what == What::FrameToOtherSite || what == What::FrameToEmpty;
}

TEST(WhoAsksPromiseTest, WhatNobodyIsKnownToAskIsRefusedButAFramesOwnPage) {
  ForEveryQuestion([](const Question& q, Verdict verdict) {
    // Leaves this one question only; the loop goes on with the next.
    if (q.who != Who::Unknown) {
      return;
    }
    // The place counts too: FrameToSite from an unknown asker goes on when asked on the site, and
    // must not go on when asked in a flow.
    const bool framesOwn = IsFrames(q.what) && q.where == Where::Site;
    // Comparing two truth values checks both directions: a frame's load must go on, and nothing
    // else may.
    EXPECT_EQ(verdict == Verdict::GoOn, framesOwn) << Describe(q);
    // GoBack is allowed beside Refuse because blanking the top page is answered that way, as in
    // AnUntouchedFrameBlanksTheTop. Opening the browser, showing a page under the strip and asking
    // the user are all ruled out.
    EXPECT_TRUE(verdict == Verdict::GoOn || verdict == Verdict::Refuse ||
                verdict == Verdict::GoBack)
        << Describe(q);
  });
}

TEST(WhoAsksPromiseTest, AnotherSitesDocumentGetsNothingBeyondItsFrame) {
  ForEveryQuestion([](const Question& q, Verdict verdict) {
    if (q.who != Who::OtherSite) {
      return;
    }
    // Holds on the site and in a flow alike, as the place is not looked at. Even FrameToSite must
    // not go on for this asker.
    EXPECT_EQ(verdict == Verdict::GoOn, q.what == What::FrameToOtherSite) << Describe(q);
    EXPECT_NE(verdict, Verdict::ShowWithStrip) << Describe(q);
    EXPECT_NE(verdict, Verdict::AskUser) << Describe(q);
    // Works in one direction only: these three requests may open the browser but need not, while
    // any other that does, such as Launch, fails.
    if (verdict == Verdict::OpenInBrowserOnce) {
      EXPECT_TRUE(q.what == What::LinkToOtherSite || q.what == What::FormToOtherSite ||
                  q.what == What::LinkWindowForOtherSite)
          << Describe(q);
    }
  });
}

TEST(WhoAsksPromiseTest, AFlowsPageHasNothingUnderTheServicesName) {
  // LinkWindowForOtherSite is left out on purpose: a flow's link of that kind opens in the
  // browser, as AFlowsNewWindowLink expects.
  const std::set<What> services = {
      What::Box,           What::LeaveBox,          What::Print,
      What::Download,      What::FurtherDownload,   What::TopFrameFile,
      What::Notification,  What::Capture,           What::OtherPermission,
      What::WindowForSite, What::WindowForOtherSite};
  ForEveryQuestion([&](const Question& q, Verdict verdict) {
    // The place decides here, not the asker: even the user's own Print is refused while a flow's
    // page is shown. Only the program itself is exempt.
    if (q.where == Where::Flow && q.who != Who::Program && services.contains(q.what)) {
      EXPECT_EQ(verdict, Verdict::Refuse) << Describe(q);
    }
  });
}

TEST(WhoAsksPromiseTest, OnlyTheUsersOwnStepGoesIntoAFlowsPageFromTheSite) {
  ForEveryQuestion([](const Question& q, Verdict verdict) {
    if (q.what == What::StepIntoFlow && q.where == Where::Site) {
      // Also checked both ways: the user and the program must not be refused, and everybody else
      // must be. Which verdict the user gets instead is left to the table, where
      // TheUsersBackIntoAFlow expects ShowWithStrip.
      EXPECT_EQ(verdict == Verdict::Refuse, q.who != Who::User && q.who != Who::Program)
          << Describe(q);
    }
  });
}

// No row of the rule goes unread: each decides one of the cases.
TEST(WhoAsksPromiseTest, EveryRowDecidesACase) {
  // Rows are told apart by address, so DecidingRow and Rows must point into the same storage; a
  // copy of an equal row would not count.
  std::set<const who_asks::Row*> deciding;
  for (const RuleCase& c : kCases) {
    // Several cases may be decided by the same row; the set keeps it once.
    deciding.insert(who_asks::DecidingRow(c.question));
  }
  const auto rows = who_asks::Rows();
  for (std::size_t i = 0; i < rows.size(); ++i) {
    // An EXPECT and not an ASSERT, so one run lists all the unread rows, counted from 0.
    EXPECT_TRUE(deciding.contains(&rows[i])) << "no case reads row " << i;
  }
}

}  // namespace
