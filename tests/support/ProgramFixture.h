#pragma once

#include "ProgramProcess.h"
#include "ScreenReader.h"
#include "TempFolder.h"
#include "TestSite.h"
#include "TrayHost.h"
#include "Wait.h"
#include "XInput.h"
#include "XWindows.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace testing_support {

// The pages the fault tests serve: a home page and a rates page that each
// are one big link to the other, so that a click anywhere in the main pane
// follows it, and the lower pane's news. Each page tells the site when it
// is shown (GET /obm/shown?page=NAME), also when it comes back from the
// engine's page cache, and, in its pane, every tick (GET /obm/tick?pane=NAME).
struct ExchangePages {
  static constexpr const char* kHome = "/obm/";
  static constexpr const char* kRates = "/obm/rates.htm";
  static constexpr const char* kNews = "/obm/1.htm";
  static constexpr const char* kShown = "/obm/shown";
  static constexpr const char* kTick = "/obm/tick";
  // Texts near the top and at the very end of each page.
  static constexpr const char* kHomeText = "Exchange home";
  static constexpr const char* kHomeEnd = "End of the exchange page";
  static constexpr const char* kRatesText = "All rates";
  static constexpr const char* kNewsText = "Weekend transfers";

  // Serves the three pages; with ticks, each page ticks every tickMs.
  static void ServeOn(TestSite& site, int tickMs = 0);
  // How many times the page NAME was shown so far.
  static int ShownCount(const TestSite& site, const std::string& page);
  static int TickCount(const TestSite& site, const std::string& pane);
};

// The built program started as a user starts it, beside the tray host it
// needs, and used as a user does: clicks on its pictures and its main pane
// through the X server; what its panes show read through the accessibility
// bus.
class ProgramFixture : public ::testing::Test {
 public:
  // The four pictures along the top of the window, left to right.
  enum class Picture { Back = 0, Forward = 1, Home = 2, Refresh = 3 };
  static constexpr Picture kPictures[] = {Picture::Back, Picture::Forward, Picture::Home,
                                          Picture::Refresh};
  enum class Pane { Main = 0, Lower = 1 };

 protected:
  using Clock = std::chrono::steady_clock;

  // Starts the program and returns once its window is on the screen. With
  // a wrapper, the wrapper's command is run with the program's path after it.
  void Start(const std::map<std::string, std::string>& environment = {},
             const std::vector<std::string>& wrapper = {});
  ProgramProcess& Program() { return *program_; }
  int Pid() const { return program_->Pid(); }

  // A point of the window's client area in root coordinates.
  std::pair<int, int> At(int x, int y) const;
  std::pair<int, int> CentreOf(Picture picture) const;
  void Click(Picture picture);
  // A click; the time returned is that of sending its release.
  Clock::time_point TimedClick(Picture picture);
  // A click in the middle of the main pane: on its page's one big link.
  void ClickMainPane();

  // Runs the main loop until the condition holds or the time is up. Gives
  // up at once, with a failure that says how, when the program has ended:
  // nothing it was to do will come then, and the test fails in seconds.
  [[nodiscard]] bool WaitWhileRunning(const std::function<bool()>& condition,
                                      std::chrono::milliseconds timeout) const;

  // What the pane shows, as a screen reader reads it; empty when the pane
  // cannot be read just now.
  std::string PaneText(Pane pane) const;
  [[nodiscard]] bool WaitForPaneText(Pane pane, const std::string& part,
                                     std::chrono::milliseconds timeout) const;
  // Waits for the page NAME to be shown once more than it was before.
  [[nodiscard]] bool WaitForShown(const TestSite& site, const std::string& page, int before) const;
  // Home, a link in the page, Back, Forward and Refresh each show the page
  // they should in the main pane; prints how long Home took, after `when`.
  void ExpectAllFourPicturesWork(const TestSite& site, const std::string& when);

  // No window of the program is on the screen but its main window: no box
  // of its own, no window of the engine's.
  bool ShowsOnlyItsWindow() const;

  TrayHost tray_{TrayHost::Kind::XEmbed};
  TempFolder home_;
  XWindows windows_;
  XInput input_;
  ScreenReader reader_;
  std::unique_ptr<ProgramProcess> program_;
  XWindow window_ = 0;
};

}  // namespace testing_support
