// The window keeps the size its description gives it whatever its panes'
// pages would like: a page far taller than its pane, the find bar used on
// it, two downloads running with their window open, and then the pane's web
// process ending, which has the view ask for its whole page's height.
#include "FormFixture.h"
#include "TestSite.h"
#include "Wait.h"
#include "WebProbe.h"
#include "Widgets.h"
#include "platform/downloads/DownloadRow.h"
#include "platform/downloads/DownloadWindow.h"
#include "platform/downloads/Downloads.h"

#include <gdk/gdkx.h>
#include <gtkmm/searchentry.h>

#include <X11/keysym.h>

namespace testing_support {
namespace {

enum class Pane { Main, Lower };

constexpr int kClientWidth = 513;
constexpr int kClientHeight = 649;
constexpr const char* kDownload = "/obm/big.bin";

// Far taller than either pane, with words to find all down it; a click in
// it goes to the address the test puts in `next`, if any.
std::string TallPage(const std::string& text) {
  std::string html = "<body onclick='if (window.next) location.href = next'><p>" + text + "</p>";
  for (int i = 0; i < 4; ++i) {
    html += "<div style='height:800px'>needle</div>";
  }
  return html + "</body>";
}

class FixedSizeTest : public FormFixture, public ::testing::WithParamInterface<Pane> {
 protected:
  void SetUp() override {
    FormFixture::SetUp();
    site_.Page("/obm/", TallPage("Exchange"));
    site_.Page("/obm/1.htm", TallPage("Lower"));
    site_.ServeUnfinishedFile(kDownload, TestSite::Fault::Stalled);
    ShowForm();
    ASSERT_TRUE(WaitForLoaded(MainView(), HomeUrl, 10s));
    ASSERT_TRUE(WaitForLoaded(LowerView(), LowerPaneUrl, 10s));
  }

  platform::TCppWebBrowser& PaneOf(Pane pane) const {
    return pane == Pane::Main ? *Form1->CppWebBrowser1 : *Form1->CppWebBrowser2;
  }
  WebKitWebView* ViewOf(Pane pane) const { return PaneOf(pane).View(); }
  XWindow Window() const { return gdk_x11_window_get_xid(Form1->get_window()->gobj()); }

  // Two downloads of the main pane's page that run until the test ends,
  // each started by a click in the page, with the Downloads window up.
  void StartTwoDownloads() {
    ASSERT_TRUE(Evaluate(MainView(), "window.next = '" + std::string(kDownload) + "'; 0", 5s));
    for (std::size_t started = 1; started <= 2; ++started) {
      PausePastMultiClick();
      ClickOn(*Form1->CppWebBrowser1);
      ASSERT_TRUE(WaitUntil(
          [&] {
            auto* window = ShownBox<platform::DownloadWindow>();
            return window != nullptr && window->Rows().size() == started &&
                   window->Rows().back()->Shown().GetState() == platform::Download::State::Running;
          },
          10s))
          << "download " << started << " is not running in the Downloads window";
    }
    ASSERT_TRUE(Evaluate(MainView(), "window.next = ''; 0", 5s));
  }

  // Ctrl+F in the pane that has the keyboard, the find bar's field once it
  // is on the screen with the keyboard in it.
  Gtk::SearchEntry* OpenFindBar(Pane pane) {
    input_.Key("f", XK_Control_L);
    auto* field = FindWidget<Gtk::SearchEntry>(PaneOf(pane));
    if (field == nullptr ||
        !WaitUntil([&] { return field->get_mapped() && field->has_focus(); }, 5s)) {
      return nullptr;
    }
    return field;
  }

  void FindAndClose(Pane pane) {
    Gtk::SearchEntry* field = OpenFindBar(pane);
    ASSERT_NE(field, nullptr) << "Ctrl+F did not open the find bar";
    for (const char* letter : {"n", "e", "e", "d", "l", "e"}) {
      input_.Key(letter);
    }
    ASSERT_TRUE(WaitUntil(
        [&] { return Evaluate(ViewOf(pane), "getSelection().toString()", 1s) == "needle"; }, 5s))
        << "the find bar found nothing";
    input_.Key("Escape");
    ASSERT_TRUE(WaitUntil([&] { return !field->get_mapped(); }, 5s)) << "Escape left it open";
  }

  bool ShowsStoppedPage(Pane pane) const {
    return Evaluate(ViewOf(pane), "document.getElementById('load-again') !== null", 1s) == "true";
  }

  TestSite site_;
};

TEST_P(FixedSizeTest, TheWindowKeepsItsSizeWhenThePanesWebProcessEnds) {
  const Pane pane = GetParam();
  const XWindows::Rect before = windows_.ClientArea(Window());
  ASSERT_EQ(before.width, kClientWidth);
  ASSERT_EQ(before.height, kClientHeight);

  StartTwoDownloads();
  ClickOn(PaneOf(pane));
  ASSERT_TRUE(WaitUntil([&] { return gtk_widget_has_focus(GTK_WIDGET(ViewOf(pane))); }, 5s));
  FindAndClose(pane);

  webkit_web_view_terminate_web_process(ViewOf(pane));
  ASSERT_TRUE(WaitUntil([&] { return ShowsStoppedPage(pane); }, 10s)) << "no stopped page";
  // The find bar coming up over the stopped page has the window lay itself
  // out again: once it is on the screen, whatever the window was to make
  // of its panes since the process ended, it has asked of the manager.
  ASSERT_NE(OpenFindBar(pane), nullptr) << "Ctrl+F over the stopped page opened no find bar";
  ASSERT_TRUE(WaitUntilSettled(*Form1));

  const XWindows::Rect after = windows_.ClientArea(Window());
  EXPECT_EQ(after.width, kClientWidth);
  EXPECT_EQ(after.height, kClientHeight);
  EXPECT_EQ(after.x, before.x);
  EXPECT_EQ(after.y, before.y) << "the window moved";
  EXPECT_EQ(PaneOf(pane).get_allocated_height(), pane == Pane::Main ? 481 : 137);
}

INSTANTIATE_TEST_SUITE_P(Panes, FixedSizeTest, ::testing::Values(Pane::Main, Pane::Lower),
                         [](const auto& info) {
                           return std::string(info.param == Pane::Main ? "Main" : "Lower");
                         });

}  // namespace
}  // namespace testing_support
