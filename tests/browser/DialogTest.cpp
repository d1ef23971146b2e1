// The dialogs a page asks for reach the user as boxes above the window,
// whole in either pane, and the user's answer reaches the page: alert,
// confirm and prompt, and a site's sign-in. What a page asks permission
// for is refused (notifications aside, which the site's pages may show:
// NotificationTest; and the camera and microphone, which they may use once
// the user allows it: CaptureTest).
#include "FormFixture.h"
#include "ProgramFixture.h"
#include "ProgramWindows.h"
#include "ScreenPlaces.h"
#include "TempFolder.h"
#include "TestSite.h"
#include "TitleBar.h"
#include "Wait.h"
#include "WebProbe.h"
#include "platform/base/UserTexts.h"
#include "platform/browser/dialogs/AuthenticationBox.h"
#include "platform/browser/dialogs/ScriptDialogBox.h"
#include "platform/browser/site/ProgramAsks.h"

#include <X11/keysym.h>

namespace testing_support {
namespace {

enum class Pane { Main, Lower };

// What the title of a box of the test site's pages says.
constexpr const char* kSitesBoxTitle = "Message from 127.0.0.1";

// script is one JavaScript expression, and answer is its value passed through String(): an alert
// gives "undefined", a cancelled prompt "null".
struct DialogCase {
  const char* name;
  Pane pane;
  const char* script;
  // What the user types before the key that answers the box.
  const char* typed;
  const char* answerKey;
  const char* message;
  const char* answer;
};

// Whether all of the window is on the screen, where the user can reach it.
bool WhollyOnScreen(Gtk::Window& window) {
  // The window must be realized, or there is no GDK window to ask. Place and size leave out the
  // window manager's frame. On a screen 1024 wide, a box 300 wide at x 800 ends at 1100 and fails.
  int x = 0, y = 0;
  window.get_window()->get_origin(x, y);
  const auto screen = window.get_screen();
  return x >= 0 && y >= 0 && x + window.get_width() <= screen->get_width() &&
         y + window.get_height() <= screen->get_height();
}

// The window with a plain page in each pane.
class PagesShown : public FormFixture {
 protected:
  void SetUp() override {
    FormFixture::SetUp();
    site_.Page("/obm/", "<p>Exchange</p>");
    site_.Page("/obm/1.htm", "<p>Lower</p>");
    ShowForm();
    // A script runs in the page a view shows at that moment, so both pages have to be there before
    // a test evaluates anything.
    ASSERT_TRUE(WaitForLoaded(MainView(), HomeUrl, 10s));
    ASSERT_TRUE(WaitForLoaded(LowerView(), LowerPaneUrl, 10s));
  }

  WebKitWebView* ViewOf(Pane pane) const { return pane == Pane::Main ? MainView() : LowerView(); }

  // Sends each character as a key name of its own. That holds for letters and digits, whose X key
  // names are the characters themselves; a space or a punctuation mark has a longer name. An empty
  // text presses nothing.
  void Type(const char* text) {
    for (const char* key = text; *key != '\0'; ++key) {
      const char keysym[2] = {*key, '\0'};
      input_.Key(keysym);
    }
  }

  TestSite site_;
};

class DialogTest : public PagesShown, public ::testing::WithParamInterface<DialogCase> {};

TEST_P(DialogTest, TheBoxIsShownWholeAndTheUsersAnswerReachesThePage) {
  const DialogCase& dialog = GetParam();
  WebKitWebView* view = ViewOf(dialog.pane);
  // The timer lets Evaluate() return before the dialog opens. A dialog holds up the page's script
  // until it is answered, so a direct call would hold up the evaluation as well. The answer is
  // left in the body's dataset, to be read once the box is gone.
  Evaluate(view,
           std::string("setTimeout(() => { document.body.dataset.answer = String(") +
               dialog.script + "); }, 10); 0",
           5s);
  platform::ScriptDialogBox* box = nullptr;
  ASSERT_TRUE(WaitUntil(
      [&] { return (box = ShownWindowOfKind<platform::ScriptDialogBox>()) != nullptr; }, 5s))
      << "no box shown";
  EXPECT_EQ(box->property_text().get_value(), dialog.message);
  // Only the site's documents may ask: the title names it.
  EXPECT_EQ(box->get_title(), kSitesBoxTitle);
  EXPECT_EQ(box->get_transient_for(), Form1);
  EXPECT_TRUE(box->get_modal());
  ASSERT_TRUE(WaitUntilSettled(*box));  // Placed, and given the focus.
  EXPECT_TRUE(WhollyOnScreen(*box));
  Type(dialog.typed);
  input_.Key(dialog.answerKey);
  EXPECT_TRUE(
      WaitUntil([&] { return ShownWindowOfKind<platform::ScriptDialogBox>() == nullptr; }, 5s))
      << "the box stayed";
  EXPECT_TRUE(WaitUntil(
      [&] { return Evaluate(view, "document.body.dataset.answer", 1s) == dialog.answer; }, 5s))
      << Evaluate(view, "document.body.dataset.answer", 1s).value_or("no answer");
}

// The cancelled prompt has a default of '7' and still gives "null", which tells Escape from
// accepting the default. The other prompt has no default, so the typed "42" is the whole answer.
INSTANTIATE_TEST_SUITE_P(
    Dialogs, DialogTest,
    ::testing::Values(DialogCase{"AlertDismissed", Pane::Main, "alert('Rates updated')", "",
                                 "Return", "Rates updated", "undefined"},
                      DialogCase{"AlertInTheLowerPane", Pane::Lower, "alert('Rates updated')", "",
                                 "Return", "Rates updated", "undefined"},
                      DialogCase{"ConfirmAccepted", Pane::Main, "confirm('Sell now?')", "",
                                 "Return", "Sell now?", "true"},
                      DialogCase{"ConfirmRefused", Pane::Lower, "confirm('Sell now?')", "",
                                 "Escape", "Sell now?", "false"},
                      DialogCase{"PromptAnswered", Pane::Lower, "prompt('Amount?')", "42", "Return",
                                 "Amount?", "42"},
                      DialogCase{"PromptCancelled", Pane::Main, "prompt('Amount?', '7')", "",
                                 "Escape", "Amount?", "null"}),
    [](const auto& info) { return std::string(info.param.name); });

struct TitleCase {
  const char* name;
  Pane pane;
  const char* script;
};

class DialogTitleTest : public PagesShown, public ::testing::WithParamInterface<TitleCase> {};

// The messages are one letter long, so the text cannot be what makes the box wide enough for its
// title.
TEST_P(DialogTitleTest, AShortMessagesBoxIsWideEnoughForItsWholeTitle) {
  const TitleCase& title = GetParam();
  Evaluate(ViewOf(title.pane), std::string("setTimeout(() => ") + title.script + ", 10); 0", 5s);
  platform::ScriptDialogBox* box = nullptr;
  ASSERT_TRUE(
      WaitUntil([&] { return (box = ShownBox<platform::ScriptDialogBox>()) != nullptr; }, 5s));
  ASSERT_TRUE(WaitUntilSettled(*box));
  EXPECT_GE(box->get_width(), OpenboxTitleWidth(*box)) << "the title bar cuts the title";
  input_.Key("Escape");
  EXPECT_TRUE(WaitUntil([&] { return ShownBox<platform::ScriptDialogBox>() == nullptr; }, 5s));
}

INSTANTIATE_TEST_SUITE_P(Boxes, DialogTitleTest,
                         ::testing::Values(TitleCase{"Alert", Pane::Main, "alert('A')"},
                                           TitleCase{"Confirm", Pane::Lower, "confirm('B')"},
                                           TitleCase{"Prompt", Pane::Main, "prompt('C')"}),
                         [](const auto& info) { return std::string(info.param.name); });

// What the user types, and the page text it ends in: "Account" once the site accepts, or "Not
// signed in", the body of the 401, when the box is cancelled.
struct SignInCase {
  const char* name;
  const char* user;
  const char* password;
  const char* answerKey;
  const char* shown;
  // A wrong password given first: the box comes again, the name kept.
  const char* wrongPassword = nullptr;
};

class SignInTest : public PagesShown, public ::testing::WithParamInterface<SignInCase> {};

TEST_P(SignInTest, TheSiteAsksInABoxAndGetsWhatTheUserTyped) {
  const SignInCase& signIn = GetParam();
  // "trader:secret", as HTTP sends it.
  const std::string expected = "Basic dHJhZGVyOnNlY3JldA==";
  site_.Handle("/obm/account.htm", [&](const TestSite::Request& request) {
    TestSite::Response response;
    response.headers.emplace_back("Cache-Control", "no-store");
    if (request.authorization == expected) {
      response.body = "<p id='page'>Account</p>";
    } else {
      response.status = 401;
      response.headers.emplace_back("WWW-Authenticate", "Basic realm=\"Exchange accounts\"");
      response.body = "<p id='page'>Not signed in</p>";
    }
    return response;
  });
  platform::program_asks::Load(LowerView(), site_.Url("/obm/account.htm"));
  platform::AuthenticationBox* box = nullptr;
  ASSERT_TRUE(WaitUntil(
      [&] { return (box = ShownWindowOfKind<platform::AuthenticationBox>()) != nullptr; }, 10s))
      << "no box shown";
  ASSERT_TRUE(WaitUntilSettled(*box));
  EXPECT_TRUE(WhollyOnScreen(*box));
  EXPECT_EQ(box->get_transient_for(), Form1);
  // The test site's port is not http's own: the box names it.
  EXPECT_EQ(box->Heading(), "Sign in to http://127.0.0.1:" + std::to_string(site_.Port()));
  Type(signIn.user);
  input_.Key("Tab");
  if (signIn.wrongPassword != nullptr) {
    Type(signIn.wrongPassword);
    input_.Key("Return");
    platform::AuthenticationBox* again = nullptr;
    ASSERT_TRUE(WaitUntil(
        [&] {
          again = ShownWindowOfKind<platform::AuthenticationBox>();
          return again != nullptr && again != box;
        },
        10s))
        << "the box did not come again";
    EXPECT_EQ(again->UserName(), signIn.user) << "the user name was forgotten";
    ASSERT_TRUE(WaitUntilSettled(*again));
  }
  Type(signIn.password);
  input_.Key(signIn.answerKey);
  EXPECT_TRUE(WaitUntil(
      [&] {
        return Evaluate(LowerView(), "document.getElementById('page').textContent", 1s) ==
               signIn.shown;
      },
      10s));
  EXPECT_EQ(ShownWindowOfKind<platform::AuthenticationBox>(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, SignInTest,
    ::testing::Values(SignInCase{"SignedIn", "trader", "secret", "Return", "Account"},
                      SignInCase{"Cancelled", "trader", "", "Escape", "Not signed in"},
                      SignInCase{"RetriedAfterAWrongPassword", "trader", "secret", "Return",
                                 "Account", "wrong"}),
    [](const auto& info) { return std::string(info.param.name); });

struct LeaveCase {
  const char* name;
  // Nothing: the default answer, with the Return key.
  const char* button;
  bool left;
};

class LeavePageTest : public PagesShown, public ::testing::WithParamInterface<LeaveCase> {
 protected:
  // Counts the loads the main pane starts from now on.
  void CountLoads() {
    g_signal_connect(MainView(), "load-changed",
                     G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer count) {
                       *static_cast<int*>(count) += event == WEBKIT_LOAD_STARTED ? 1 : 0;
                     }),
                     &loads_);
  }

  int loads_ = 0;
};

TEST_P(LeavePageTest, TheBoxAsksWhetherToLeaveWithStayAsTheDefault) {
  const LeaveCase& leave = GetParam();
  site_.Page("/obm/rates.htm", "<p>Rates</p>");
  // The engine asks only for a page the user has worked with.
  ClickOn(*Form1->CppWebBrowser1);
  Evaluate(MainView(),
           "window.addEventListener('beforeunload', (e) => { e.preventDefault(); "
           "e.returnValue = 'Your order is not sent'; }); 0",
           5s);
  platform::program_asks::Load(MainView(), site_.Url("/obm/rates.htm"));
  platform::ScriptDialogBox* box = nullptr;
  ASSERT_TRUE(WaitUntil(
      [&] { return (box = ShownWindowOfKind<platform::ScriptDialogBox>()) != nullptr; }, 5s))
      << "no box shown";
  EXPECT_EQ(box->property_text().get_value(), "Leave this page?");
  EXPECT_EQ(box->property_secondary_text().get_value(), "") << "the page's words are shown";
  EXPECT_EQ(box->get_title(), kSitesBoxTitle);
  ASSERT_TRUE(WaitUntilSettled(*box));
  CountLoads();
  if (leave.button == nullptr) {
    input_.Key("Return");
  } else {
    Gtk::Widget* button = nullptr;
    for (Gtk::Widget* child : box->get_action_area()->get_children()) {
      if (auto* b = dynamic_cast<Gtk::Button*>(child);
          b != nullptr && b->get_label() == leave.button) {
        button = b;
      }
    }
    ASSERT_NE(button, nullptr) << leave.button;
    const auto [x, y] = ScreenCentreOf(button->gobj());
    input_.Click(x, y);
  }
  EXPECT_TRUE(
      WaitUntil([&] { return ShownWindowOfKind<platform::ScriptDialogBox>() == nullptr; }, 5s));
  // The view names the address it was asked for at once; the page shown
  // and the site's requests tell whether it was left. The page takes the
  // answer before it runs a script the test sends it once the box has
  // gone, and starts the next page's load, if it goes, as it takes it: so
  // a pane that stays has started none by the script's result.
  const std::string path = leave.left ? "/obm/rates.htm" : "/obm/";
  EXPECT_TRUE(WaitUntil([&] { return Evaluate(MainView(), "location.pathname", 1s) == path; }, 5s));
  EXPECT_EQ(Evaluate(MainView(), "location.pathname", 1s), path);
  EXPECT_EQ(loads_, leave.left ? 1 : 0) << "loads started";
  EXPECT_EQ(site_.CountOf("/obm/rates.htm"), leave.left ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Answers, LeavePageTest,
                         ::testing::Values(LeaveCase{"ReturnStays", nullptr, false},
                                           LeaveCase{"StayStays", "Stay", false},
                                           LeaveCase{"LeaveLeaves", "Leave", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PagesShown, APageThatAsksForBoxAfterBoxCanBeStopped) {
  Evaluate(MainView(),
           "setTimeout(() => { let agreed = 0; for (let i = 0; i < 50; ++i) { alert('Box ' + i); "
           "if (confirm('Sure?')) ++agreed; } document.body.dataset.done = 'agreed ' + agreed; }, "
           "10); 0",
           5s);
  for (int box = 0; box < 2; ++box) {
    platform::ScriptDialogBox* shown = nullptr;
    ASSERT_TRUE(WaitUntil(
        [&] { return (shown = ShownWindowOfKind<platform::ScriptDialogBox>()) != nullptr; }, 5s));
    EXPECT_FALSE(shown->StopButton().get_visible()) << "offered a stop at box " << box + 1;
    ASSERT_TRUE(WaitUntilSettled(*shown));
    input_.Key("Return");
    ASSERT_TRUE(
        WaitUntil([&] { return ShownWindowOfKind<platform::ScriptDialogBox>() != shown; }, 5s));
  }
  platform::ScriptDialogBox* third = nullptr;
  ASSERT_TRUE(WaitUntil(
      [&] { return (third = ShownWindowOfKind<platform::ScriptDialogBox>()) != nullptr; }, 5s));
  ASSERT_TRUE(third->StopButton().get_visible()) << "the third box offers no stop";
  ASSERT_TRUE(WaitUntilSettled(*third));
  const auto [x, y] = ScreenCentreOf(GTK_WIDGET(third->StopButton().gobj()));
  input_.Click(x, y);
  ASSERT_TRUE(WaitUntil([&] { return third->StopButton().get_active(); }, 2s));
  input_.Key("Return");
  // The rest are answered as cancelled, with no box.
  EXPECT_TRUE(WaitUntil(
      [&] { return Evaluate(MainView(), "document.body.dataset.done", 1s) == "agreed 1"; }, 10s))
      << Evaluate(MainView(), "document.body.dataset.done", 1s).value_or("not done");
  EXPECT_EQ(ShownWindowOfKind<platform::ScriptDialogBox>(), nullptr);

  // On the next page, its boxes are shown again.
  platform::program_asks::Load(MainView(), HomeUrl);
  ASSERT_TRUE(WaitForLoaded(MainView(), HomeUrl, 10s));
  Evaluate(MainView(), "setTimeout(() => alert('Welcome back'), 10); 0", 5s);
  platform::ScriptDialogBox* box = nullptr;
  ASSERT_TRUE(WaitUntil(
      [&] { return (box = ShownWindowOfKind<platform::ScriptDialogBox>()) != nullptr; }, 5s));
  EXPECT_EQ(box->property_text().get_value(), "Welcome back");
  input_.Key("Return");
}

class DialogProgramTest : public ProgramFixture {};

// The page opens a new alert as soon as the last one is answered, so answering boxes never ends
// its script, and the close has to work while one is up. The program is a process of its own,
// whose box is found by process id and title, and it has to exit with status 0.
TEST_F(DialogProgramTest, ClosingTheWindowWhileABoxIsUpEndsTheProgram) {
  TestSite site;
  site.Page("/obm/", "<script>setTimeout(() => { for (;;) alert('Again'); }, 300);</script>");
  site.Page("/obm/1.htm", "<p>Lower</p>");
  Start();
  ASSERT_TRUE(windows_.WaitForClient(Pid(), kSitesBoxTitle, 10s).has_value()) << "no box came up";
  windows_.Close(window_);
  EXPECT_EQ(Program().WaitForExit(10s), 0) << Program().StandardError();
}

struct PermissionCase {
  const char* name;
  // A script whose promise gives what the page was told.
  const char* script;
  const char* told;
};

class PermissionTest : public PagesShown, public ::testing::WithParamInterface<PermissionCase> {
 protected:
  // Every request the engine makes, whoever answers it.
  static gboolean CountRequest(GSignalInvocationHint*, guint, const GValue*, gpointer count) {
    // An emission hook sees the signal from every view in the process and does not answer the
    // request; that is left to the signal's handlers.
    ++*static_cast<int*>(count);
    // TRUE keeps the hook installed. FALSE would remove it after the first request, and a second
    // would go uncounted.
    return TRUE;
  }
};

TEST_P(PermissionTest, ThePageIsRefused) {
  const PermissionCase& permission = GetParam();
  // The test machine has no screen to share: the engine's stand-in devices
  // let a request for one reach the point of asking.
  webkit_settings_set_enable_mock_capture_devices(webkit_web_view_get_settings(MainView()), TRUE);
  // The hook writes here, so it must be removed before the test returns. The checks in between are
  // EXPECT ones, which do not leave the function early and skip the removal.
  int requests = 0;
  // The lookup finds the signal only once the view class is initialised, which the views made in
  // SetUp() have seen to.
  const guint signal = g_signal_lookup("permission-request", WEBKIT_TYPE_WEB_VIEW);
  const gulong hook = g_signal_add_emission_hook(signal, 0, &CountRequest, &requests, nullptr);
  // Starting from a resolved promise turns an error thrown at once into a rejection too. Either
  // way catch() makes it the error's name, so one text reaches the dataset.
  Evaluate(MainView(),
           std::string("Promise.resolve().then(() => ") + permission.script +
               ").catch((e) => e.name).then((told) => { document.body.dataset.told = told; }); 0",
           5s);
  EXPECT_TRUE(WaitUntil(
      [&] { return Evaluate(MainView(), "document.body.dataset.told", 1s) == permission.told; },
      10s))
      << Evaluate(MainView(), "document.body.dataset.told", 1s).value_or("nothing told");
  // The refusal alone proves little, as the engine can refuse without asking anyone. The count
  // shows that a request was made, and made once.
  EXPECT_EQ(requests, 1) << "the engine did not ask";
  g_signal_remove_emission_hook(signal, hook);
}

// Geolocation answers through callbacks, so a promise is wrapped round it; its error code 1 is
// PERMISSION_DENIED. getDisplayMedia() rejects its own promise, which gives the error's name.
INSTANTIATE_TEST_SUITE_P(
    Permissions, PermissionTest,
    ::testing::Values(
        PermissionCase{"Geolocation",
                       "new Promise((told) => navigator.geolocation.getCurrentPosition("
                       "() => told('allowed'), (error) => told('error ' + error.code)))",
                       "error 1"},
        PermissionCase{
            "Screen", "navigator.mediaDevices.getDisplayMedia({video: true}).then(() => 'allowed')",
            "NotAllowedError"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace testing_support
