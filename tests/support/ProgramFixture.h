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
#include <optional>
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
// bus. The one way the tests start the program: the fixture's own copy
// (Start, Run), or more copies beside it (StartCopy).
class ProgramFixture : public ::testing::Test {
 public:
  // The four pictures along the top of the window, left to right.
  enum class Picture { Back = 0, Forward = 1, Home = 2, Refresh = 3 };
  static constexpr Picture kPictures[] = {Picture::Back, Picture::Forward, Picture::Home,
                                          Picture::Refresh};
  enum class Pane { Main = 0, Lower = 1 };
  // Where the window description puts the pictures and the panes, in the
  // client area, in logical pixels.
  static constexpr int kPictureWidth = 29;
  static constexpr int kPictureHeight = 28;
  static constexpr int kMainPaneTop = 32;
  static constexpr int kMainPaneWidth = 513;
  static constexpr int kMainPaneHeight = 481;
  static constexpr int kLowerPaneTop = 512;
  static constexpr int kClientWidth = 513;
  static constexpr int kClientHeight = 649;

  // How a copy of the program is started.
  struct Launch {
    std::map<std::string, std::string> environment = {};
    std::vector<std::string> arguments = {};
    // The program built for the tests, or another build of it.
    std::string executable = ProgramProcess::ProgramPath();
    // A command to run the program under: the program and its arguments
    // come after it.
    std::vector<std::string> wrapper = {};
  };

 protected:
  using Clock = std::chrono::steady_clock;

  // Whether the fixture runs a tray host for the program's icon (the
  // program needs one to start) or the test runs its own.
  enum class Tray { XEmbed, OfTheTest };
  explicit ProgramFixture(Tray tray = Tray::XEmbed);

  // Starts the program and returns once its window is on the screen and
  // settled. With a wrapper, the wrapper's command is run with the
  // program's path after it.
  void Start(const std::map<std::string, std::string>& environment = {},
             const std::vector<std::string>& wrapper = {});
  void Start(const Launch& launch);
  // Starts the program and returns at once: for a program that is to show
  // an error box instead of its window.
  void Run(const Launch& launch);
  // Another copy of the program in the same home, started at once; like
  // the fixture's own, it ends with the test at the latest.
  std::unique_ptr<ProgramProcess> StartCopy(const Launch& launch) const;
  std::unique_ptr<ProgramProcess> StartCopy() const;
  // The copy's window of that title once the window manager has settled
  // it; nothing when the copy ends first or the time runs out.
  [[nodiscard]] std::optional<XWindow> WaitForWindowOf(
      const ProgramProcess& copy, const std::string& title = kCaption,
      std::chrono::milliseconds timeout = kWindowTimeout) const;
  static constexpr std::chrono::milliseconds kWindowTimeout{20000};

  ProgramProcess& Program() { return *program_; }
  int Pid() const { return program_->Pid(); }

  // A point of the window's client area in root coordinates.
  std::pair<int, int> At(int x, int y) const;
  std::pair<int, int> CentreOf(Picture picture) const;
  void Click(Picture picture);
  // How a user presses a picture: a click through the X server, or the
  // picture's "click" action through a screen reader.
  enum class Press { Click, ScreenReader };
  void PressPicture(Picture picture, Press how);
  // The name a screen reader knows the picture by.
  static std::string AccessibleNameOf(Picture picture);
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
  void ExpectAllFourPicturesWork(const TestSite& site, const std::string& when,
                                 Press how = Press::Click);

  // No window of the program is on the screen but its main window: no box
  // of its own, no window of the engine's.
  bool ShowsOnlyItsWindow() const;
  // The program, started with Run, shows an error box of that title that
  // says each of the parts, and no window; Return closes the box, and the
  // program ends with status 1 without crashing. Prints what the box says,
  // after the case's name.
  void ExpectErrorBoxThenStatusOne(const std::string& title, const std::string& caseName,
                                   const std::vector<std::string>& says);

  std::optional<TrayHost> tray_;
  TempFolder home_;
  XWindows windows_;
  XInput input_;
  ScreenReader reader_;
  std::unique_ptr<ProgramProcess> program_;
  XWindow window_ = 0;
};

}  // namespace testing_support
