// The dialogs a page asks for reach the user as boxes above the window,
// whole in either pane, and the user's answer reaches the page: alert,
// confirm and prompt, and a site's sign-in. What a page asks permission
// for is refused (notifications aside, which the site's pages may show:
// NotificationTest).
#include "FormFixture.h"
#include "ScreenPlaces.h"
#include "TestSite.h"
#include "Wait.h"
#include "WebProbe.h"
#include "platform/browser/AuthenticationBox.h"
#include "platform/browser/ScriptDialogBox.h"

#include <X11/keysym.h>

namespace testing_support {
namespace {

enum class Pane { Main, Lower };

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

// The box of that class that is up, if one is.
template <typename Box>
Box* ShownBox() {
  for (Gtk::Window* window : Gtk::Window::list_toplevels()) {
    auto* box = dynamic_cast<Box*>(window);
    if (box != nullptr && box->get_mapped()) {
      return box;
    }
  }
  return nullptr;
}

// Whether all of the window is on the screen, where the user can reach it.
bool WhollyOnScreen(Gtk::Window& window) {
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
    ASSERT_TRUE(WaitForLoaded(MainView(), HomeUrl, 10s));
    ASSERT_TRUE(WaitForLoaded(LowerView(), LowerPaneUrl, 10s));
  }

  WebKitWebView* ViewOf(Pane pane) const { return pane == Pane::Main ? MainView() : LowerView(); }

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
  Evaluate(view,
           std::string("setTimeout(() => { document.body.dataset.answer = String(") +
               dialog.script + "); }, 10); 0",
           5s);
  platform::ScriptDialogBox* box = nullptr;
  ASSERT_TRUE(
      WaitUntil([&] { return (box = ShownBox<platform::ScriptDialogBox>()) != nullptr; }, 5s))
      << "no box shown";
  EXPECT_EQ(box->property_text().get_value(), dialog.message);
  EXPECT_EQ(box->get_transient_for(), Form1);
  EXPECT_TRUE(box->get_modal());
  ASSERT_TRUE(WaitUntilSettled(*box));  // Placed, and given the focus.
  EXPECT_TRUE(WhollyOnScreen(*box));
  Type(dialog.typed);
  input_.Key(dialog.answerKey);
  EXPECT_TRUE(WaitUntil([&] { return ShownBox<platform::ScriptDialogBox>() == nullptr; }, 5s))
      << "the box stayed";
  EXPECT_TRUE(WaitUntil(
      [&] { return Evaluate(view, "document.body.dataset.answer", 1s) == dialog.answer; }, 5s))
      << Evaluate(view, "document.body.dataset.answer", 1s).value_or("no answer");
}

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

struct SignInCase {
  const char* name;
  const char* user;
  const char* password;
  const char* answerKey;
  const char* shown;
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
  webkit_web_view_load_uri(LowerView(), site_.Url("/obm/account.htm").c_str());
  platform::AuthenticationBox* box = nullptr;
  ASSERT_TRUE(
      WaitUntil([&] { return (box = ShownBox<platform::AuthenticationBox>()) != nullptr; }, 10s))
      << "no box shown";
  ASSERT_TRUE(WaitUntilSettled(*box));
  EXPECT_TRUE(WhollyOnScreen(*box));
  EXPECT_EQ(box->get_transient_for(), Form1);
  Type(signIn.user);
  input_.Key("Tab");
  Type(signIn.password);
  input_.Key(signIn.answerKey);
  EXPECT_TRUE(WaitUntil(
      [&] {
        return Evaluate(LowerView(), "document.getElementById('page').textContent", 1s) ==
               signIn.shown;
      },
      10s));
  EXPECT_EQ(ShownBox<platform::AuthenticationBox>(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, SignInTest,
    ::testing::Values(SignInCase{"SignedIn", "trader", "secret", "Return", "Account"},
                      SignInCase{"Cancelled", "trader", "", "Escape", "Not signed in"}),
    [](const auto& info) { return std::string(info.param.name); });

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
    ++*static_cast<int*>(count);
    return TRUE;
  }
};

TEST_P(PermissionTest, ThePageIsRefused) {
  const PermissionCase& permission = GetParam();
  // The test machine has no camera: the engine's stand-in devices let a
  // request for one reach the point of asking.
  webkit_settings_set_enable_mock_capture_devices(webkit_web_view_get_settings(MainView()), TRUE);
  int requests = 0;
  const guint signal = g_signal_lookup("permission-request", WEBKIT_TYPE_WEB_VIEW);
  const gulong hook = g_signal_add_emission_hook(signal, 0, &CountRequest, &requests, nullptr);
  Evaluate(MainView(),
           std::string("Promise.resolve().then(() => ") + permission.script +
               ").catch((e) => e.name).then((told) => { document.body.dataset.told = told; }); 0",
           5s);
  EXPECT_TRUE(WaitUntil(
      [&] { return Evaluate(MainView(), "document.body.dataset.told", 1s) == permission.told; },
      10s))
      << Evaluate(MainView(), "document.body.dataset.told", 1s).value_or("nothing told");
  EXPECT_EQ(requests, 1) << "the engine did not ask";
  g_signal_remove_emission_hook(signal, hook);
}

INSTANTIATE_TEST_SUITE_P(
    Permissions, PermissionTest,
    ::testing::Values(
        PermissionCase{"Geolocation",
                       "new Promise((told) => navigator.geolocation.getCurrentPosition("
                       "() => told('allowed'), (error) => told('error ' + error.code)))",
                       "error 1"},
        PermissionCase{"Camera",
                       "navigator.mediaDevices.getUserMedia({video: true}).then(() => 'allowed')",
                       "NotAllowedError"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace testing_support
