// The site's pages may use the camera and microphone once the user allows
// it in a box that names who asks, asked once a run; a frame of another
// site only where the site's page delegates the device to it, and then the
// box names both. The engine's mock capture devices stand in for a camera.
#include "FormFixture.h"
#include "ScreenPlaces.h"
#include "TestSite.h"
#include "Wait.h"
#include "WebProbe.h"
#include "platform/base/UserTexts.h"
#include "platform/browser/site/ProgramAsks.h"

#include <gtkmm/messagedialog.h>

namespace testing_support {
namespace {

// Asks for the devices and tells what came of it, in window.result, or at
// the frame's own site when it is in a frame.
const std::string kAsks =
    "<script>"
    "window.ask = (constraints) => { window.result = 'waiting';"
    "  navigator.mediaDevices.getUserMedia(constraints).then(stream => {"
    "    window.result = 'video ' + stream.getVideoTracks().length + ' audio ' +"
    "      stream.getAudioTracks().length;"
    "    stream.getTracks().forEach(track => track.stop()); },"
    "  error => { window.result = error.name; })"
    "  .finally(() => { if (window.top !== window) fetch('/result?' + window.result); }); };"
    "if (location.search === '?ask') ask({video: true});"
    "</script>";

// The two buttons of the box. Closing it with Escape is a third outcome, which a test drives by
// keyboard instead of through AnswerBox().
enum class Answer { Allow, Block };

class CaptureTest : public FormFixture {
 protected:
  // The pages are in place before the form can load them. The form is created before it is shown
  // because the views must exist for their settings to be changed.
  void SetUp() override {
    FormFixture::SetUp();
    site_.Page("/obm/", "<p>Exchange</p>" + kAsks);
    site_.Page("/obm/1.htm", "<p>Lower</p>");
    other_.Page("/frame.htm", "<p>Verify</p>" + kAsks);
    CreateForm();
    // The tests' own cameras: no device of the machine is touched.
    for (WebKitWebView* view : {MainView(), LowerView()}) {
      webkit_settings_set_enable_mock_capture_devices(webkit_web_view_get_settings(view), TRUE);
    }
    ShowForm();
    ASSERT_TRUE(WaitForLoaded(MainView(), HomeUrl, 10s));
  }

  // A page that has not asked yet gives "undefined", since String() turns the missing value into
  // text; "?" means the script itself gave no value in time.
  std::string Result() const {
    return Evaluate(MainView(), "String(window.result)", 2s).value_or("?");
  }
  // The trailing ", 1" gives the script a plain value to return, as ask() returns nothing, so this
  // does not wait for the user's answer. ask() sets the result to 'waiting' before it requests the
  // devices, so a later Result() cannot be left over from an earlier request.
  void Ask(const std::string& constraints) {
    ASSERT_TRUE(Evaluate(MainView(), "ask(" + constraints + "), 1", 2s).has_value());
  }

  // Finds the box among the program's toplevels by type, visibility and title, so a dialog that
  // exists but is hidden counts as no box.
  static Gtk::MessageDialog* Box() {
    for (Gtk::Window* window : Gtk::Window::list_toplevels()) {
      auto* box = dynamic_cast<Gtk::MessageDialog*>(window);
      if (box != nullptr && box->is_visible() &&
          box->get_title() == platform::texts::kCaptureTitle) {
        return box;
      }
    }
    return nullptr;
  }

  // Waits for the box, checks what it asks and answers it with a click.
  void AnswerBox(const std::string& question, Answer answer) {
    Gtk::MessageDialog* box = nullptr;
    ASSERT_TRUE(WaitUntil([&] { return (box = Box()) != nullptr; }, 10s)) << "no box asked";
    EXPECT_EQ(box->property_text().get_value(), question);
    // The click goes to a place on the screen, so the box must have come to rest before its
    // button's centre is computed.
    ASSERT_TRUE(WaitUntilSettled(*box));
    Gtk::Widget* button = box->get_widget_for_response(
        answer == Answer::Allow ? Gtk::RESPONSE_ACCEPT : Gtk::RESPONSE_REJECT);
    ASSERT_NE(button, nullptr);
    const auto [x, y] = ScreenCentreOf(button->gobj());
    input_.Click(x, y);
    EXPECT_TRUE(WaitUntil([&] { return Box() == nullptr; }, 5s)) << "the box stayed";
  }

  // What the frame of the other site told its site, once it did.
  std::string FrameResult(std::chrono::milliseconds timeout) const {
    // The main page's script cannot read a window of another origin, so the answer is taken from
    // the request the frame sends to its own server. The query stays percent-encoded, and it is
    // empty if nothing came in time, which fails the caller's comparison.
    std::string result;
    (void)WaitUntil(
        [&] {
          for (const auto& request : other_.Requests()) {
            if (request.path == "/result") {
              result = request.query;
            }
          }
          return !result.empty();
        },
        timeout);
    return result;
  }

  void ShowFrame(const std::string& allow) {
    site_.Page("/obm/framed.htm", "<iframe src='http://localhost:" + std::to_string(other_.Port()) +
                                      "/frame.htm?ask' " + allow + "></iframe>");
    platform::program_asks::Load(MainView(), site_.Url("/obm/framed.htm"));
    ASSERT_TRUE(WaitForLoaded(MainView(), site_.Url("/obm/framed.htm"), 10s));
  }

  TestSite site_;
  TestSite other_{0};
};

// constraints is JavaScript source pasted into the call of ask(); stream is the text the page
// builds from the track counts, such as "video 1 audio 1" for both devices.
struct AskCase {
  const char* name;
  const char* constraints;
  const char* question;
  const char* stream;
};

class SiteAsksTest : public CaptureTest, public ::testing::WithParamInterface<AskCase> {};

TEST_P(SiteAsksTest, AllowGivesAStreamAndIsNotAskedAgainThisRun) {
  const AskCase& asked = GetParam();
  Ask(asked.constraints);
  AnswerBox(asked.question, Answer::Allow);
  EXPECT_TRUE(WaitUntil([&] { return Result() == asked.stream; }, 10s)) << Result();
  Ask(asked.constraints);
  // An open box would hold the result at 'waiting', so reaching the stream text again shows that
  // the request was granted without an answer.
  EXPECT_TRUE(WaitUntil([&] { return Result() == asked.stream; }, 10s)) << Result();
  EXPECT_EQ(Box(), nullptr) << "asked twice in one run";
}

INSTANTIATE_TEST_SUITE_P(
    Devices, SiteAsksTest,
    ::testing::Values(
        AskCase{"Camera", "{video: true}", "127.0.0.1 wants to use your camera", "video 1 audio 0"},
        AskCase{"Microphone", "{audio: true}", "127.0.0.1 wants to use your microphone",
                "video 0 audio 1"},
        AskCase{"Both", "{video: true, audio: true}",
                "127.0.0.1 wants to use your camera and microphone", "video 1 audio 1"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CaptureTest, BlockRefusesAndIsNotAskedAgainThisRun) {
  Ask("{video: true}");
  AnswerBox("127.0.0.1 wants to use your camera", Answer::Block);
  EXPECT_TRUE(WaitUntil([&] { return Result() == "NotAllowedError"; }, 10s)) << Result();
  Ask("{video: true}");
  EXPECT_TRUE(WaitUntil([&] { return Result() == "NotAllowedError"; }, 10s)) << Result();
  EXPECT_EQ(Box(), nullptr) << "asked twice in one run";
}

// Unlike Block, Escape must leave nothing remembered: the second request has to bring up a new
// box, and allowing it has to work.
TEST_F(CaptureTest, EscapeRefusesThisOnceAndTheNextRequestAsksAgain) {
  Ask("{video: true}");
  Gtk::MessageDialog* box = nullptr;
  ASSERT_TRUE(WaitUntil([&] { return (box = Box()) != nullptr; }, 10s)) << "no box asked";
  ASSERT_TRUE(WaitUntilSettled(*box));
  // A key press goes to the window with the focus, so the box must be active before Escape is
  // sent.
  ASSERT_TRUE(WaitUntil([&] { return box->is_active(); }, 5s));
  input_.Key("Escape");
  EXPECT_TRUE(WaitUntil([&] { return Result() == "NotAllowedError"; }, 10s)) << Result();
  Ask("{video: true}");
  AnswerBox("127.0.0.1 wants to use your camera", Answer::Allow);
  EXPECT_TRUE(WaitUntil([&] { return Result() == "video 1 audio 0"; }, 10s)) << Result();
}

TEST_F(CaptureTest, AScreenIsRefusedWithoutAsking) {
  ASSERT_TRUE(Evaluate(MainView(),
                       "navigator.mediaDevices.getDisplayMedia().then(() => window.result = "
                       "'shared', e => window.result = e.name), 1",
                       2s)
                  .has_value());
  // ask() is not used here, so the result stays "undefined" until the promise settles. Which error
  // name comes back is left open; only "shared" is ruled out.
  EXPECT_TRUE(WaitUntil([&] { return Result() != "undefined"; }, 10s));
  EXPECT_NE(Result(), "shared");
  EXPECT_EQ(Box(), nullptr);
}

TEST_F(CaptureTest, AFrameOfAnotherSiteWithoutAllowIsRefusedWithoutAsking) {
  ShowFrame("");
  EXPECT_EQ(FrameResult(10s), "NotAllowedError");
  EXPECT_EQ(Box(), nullptr);
}

TEST_F(CaptureTest, AFrameTheSiteDelegatesTheCameraToAsksNamingBothHosts) {
  ShowFrame("allow='camera'");
  AnswerBox("127.0.0.1 and localhost want to use your camera", Answer::Allow);
  // The frame's "video 1 audio 0" as it appears in the request's query, with each space encoded as
  // %20.
  EXPECT_EQ(FrameResult(10s), "video%201%20audio%200");
}

}  // namespace
}  // namespace testing_support
