// A box that a page asked for while the window was in the tray comes over
// the page that asks: when the window comes back, the panes and the popup
// show their pages while the box is up, though the page waits in its web
// process for the answer and cannot paint, and the engine has thrown away
// its own copy of a page hidden that long; once the box is answered, the
// page paints again.
#include "PanePixels.h"
#include "TrayFixture.h"
#include "platform/base/UserTexts.h"

#include <cstdlib>

namespace testing_support {
namespace {

constexpr const char* kAsking = "/obm/asking";
constexpr const char* kPopupPath = "/obm/popup.htm";
// The header bars: the main page's is the site's blue (what PanePixels
// counts), and green once the box is answered; the popup's is orange.
constexpr int kGreen[] = {0x00, 0xc0, 0x40};
constexpr int kOrange[] = {0xe0, 0x70, 0x00};
constexpr int kPopupWidth = 200;

// A button opens a small popup, which leaves most of the main pane's bar
// in view. Hidden for longer than the engine keeps its
// copy of a hidden page's picture (ten seconds), the page asks to confirm,
// as a page that waited for the market does; answered, it turns its bar
// green.
constexpr const char* kHomePage = R"html(<body style="margin:0">
  <div id="bar" style="background:#4586e2;height:60px"></div>
  <button onclick="window.open('popup.htm', 'rates', 'width=200,height=150')"
          style="display:block;width:100%;height:200px">Rates</button>
  <script>
    let hiddenSince = null;
    document.addEventListener('visibilitychange', () => {
      hiddenSince = document.hidden ? Date.now() : null;
    });
    const wait = setInterval(() => {
      if (hiddenSince !== null && Date.now() - hiddenSince > 12000) {
        clearInterval(wait);
        fetch('asking', {cache: 'no-store'});
        confirm('Confirm order?');
        document.getElementById('bar').style.background = '#00c040';
      }
    }, 200);
  </script></body>)html";

class WaitingBoxTest : public TrayFixture {
 protected:
  std::optional<XWindow> Box() const {
    return windows_.ClientTitled(pid_, std::string(platform::texts::kPageDialogFrom) + "127.0.0.1");
  }

  std::optional<XWindow> Popup() const {
    for (XWindow client : windows_.ClientsOf(pid_)) {
      if (client != program_.window && windows_.Title(client).find("Rates") != std::string::npos) {
        return client;
      }
    }
    return std::nullopt;
  }

  // How many pixels of that colour the top 40 rows of the window's client
  // area below `top` show.
  int PixelsOf(XWindow window, int top, const int (&colour)[3]) const {
    const XWindows::Rect area = windows_.ClientArea(window);
    const XWindows::Pixels pixels = windows_.OnScreen({area.x, area.y + top, area.width, 40});
    int count = 0;
    for (int y = 0; y < pixels.height; ++y) {
      for (int x = 0; x < pixels.width; ++x) {
        const unsigned char* pixel = pixels.At(x, y);
        count += std::abs(pixel[0] - colour[0]) <= 12 && std::abs(pixel[1] - colour[1]) <= 12 &&
                 std::abs(pixel[2] - colour[2]) <= 12;
      }
    }
    return count;
  }

  void ExpectPanesShown(const char* when) const {
    const PanePixels panes = PanePixels::Of(windows_, program_.window);
    EXPECT_TRUE(panes.BothPainted()) << when << ", the main pane shows " << panes.mainHeader
                                     << " pixels of its page, the lower pane " << panes.lowerText;
  }

  TrayHost tray_{TrayHost::Kind::XEmbed};
  TestSite site_;
  Running program_;
  int pid_ = 0;
};

TEST_F(WaitingBoxTest, TheBoxComesOverThePagesPaintedAndThePageSeesTheAnswer) {
  site_.Page("/obm/", kHomePage);
  site_.Page(kPopupPath,
             "<title>Rates</title><body style='margin:0'>"
             "<div style='background:#e07000;height:60px'></div></body>");
  site_.Page("/obm/1.htm", "<p style='font:bold 40px sans-serif;color:#000'>Weekend news</p>");
  site_.Page(kAsking, "");
  program_ = StartProgram();
  pid_ = program_.process->Pid();
  ASSERT_TRUE(
      WaitUntil([&] { return PanePixels::Of(windows_, program_.window).BothPainted(); }, 10s))
      << "the panes did not show their pages";
  const auto area = windows_.ClientArea(program_.window);
  input_.Click(area.x + area.width / 2, area.y + 32 + 150);
  ASSERT_TRUE(
      WaitUntil([&] { return Popup() && PixelsOf(*Popup(), 0, kOrange) >= kPopupWidth * 20; }, 10s))
      << "no popup with its page";

  ASSERT_NO_FATAL_FAILURE(MinimizeToTheTray(program_.window));
  ASSERT_TRUE(site_.WaitForRequests(kAsking, 1, 90s)) << "the page did not ask";
  ASSERT_NO_FATAL_FAILURE(DoubleClickIcon(pid_, program_.window));

  ASSERT_TRUE(WaitUntil([&] { return Box() && IsUp(*Box()); }, 10s)) << "no box";
  ExpectPanesShown("as the box comes");
  ASSERT_TRUE(windows_.WaitUntilSettled(*Box()));
  ExpectPanesShown("with the box up");
  // The popup came back behind the window; brought to the front, it draws
  // its page anew, its web process still waiting on the box.
  const auto popup = Popup();
  ASSERT_TRUE(popup.has_value());
  ActivateFromTaskbar(*popup);
  EXPECT_TRUE(WaitUntil(
      [&] { return TopWindow() == popup && PixelsOf(*popup, 0, kOrange) >= kPopupWidth * 20; },
      10s))
      << "the popup does not show its page";
  ASSERT_TRUE(Box() && IsUp(*Box())) << "the box went";

  windows_.Close(*Box());
  EXPECT_TRUE(
      WaitUntil([&] { return PixelsOf(program_.window, 32, kGreen) >= kPopupWidth * 20; }, 10s))
      << "the page did not paint again after the box";
}

}  // namespace
}  // namespace testing_support
