// The program as a user starts it: its window, what the command line does
// (nothing), and its exit status.
#include "ProgramProcess.h"
#include "TempFolder.h"
#include "TestSite.h"
#include "TrayHost.h"
#include "Wait.h"
#include "XInput.h"
#include "XWindows.h"

#include <gtest/gtest.h>

namespace testing_support {
namespace {

class StartupTest : public ::testing::TestWithParam<std::vector<std::string>> {
 protected:
  void SetUp() override { site_.ServeFolder(ZOLVAT_TEST_DATA_DIR "/site"); }

  TrayHost tray_{TrayHost::Kind::XEmbed};
  TempFolder home_;
  TestSite site_;
  XWindows windows_;
};

TEST_P(StartupTest, ArgumentsChangeNothingAndClosingTheWindowEndsWithStatusZero) {
  ProgramProcess program(home_.Path(), {}, GetParam());
  const auto window = windows_.WaitForClient(program.Pid(), kCaption, 20s);
  ASSERT_TRUE(window.has_value()) << program.StandardError();
  EXPECT_TRUE(site_.WaitForRequests("/obm/", 1, 10s));
  EXPECT_TRUE(site_.WaitForRequests("/obm/1.htm", 1, 10s));
  const auto client = windows_.ClientArea(*window);
  EXPECT_EQ(client.width, 513);
  EXPECT_EQ(client.height, 649);

  windows_.Close(*window);
  EXPECT_EQ(program.WaitForExit(5s), 0) << program.StandardError();
}

INSTANTIATE_TEST_SUITE_P(
    CommandLines, StartupTest,
    ::testing::Values(std::vector<std::string>{},
                      std::vector<std::string>{"--display=:9999", "--gtk-module=missing",
                                               "--class=Other", "--name=other", "--sync"},
                      std::vector<std::string>{"https://elsewhere.invalid/", "-x", "--help"}));

TEST(StartupFailureTest, AStartupErrorIsShownAndTheProgramEndsWithStatusOne) {
  TrayHost tray(TrayHost::Kind::XEmbed);
  TempFolder home;
  XWindows windows;
  XInput input;
  ProgramProcess program(home.Path(), {}, {}, ZOLVAT_BROKEN_PICTURE_PROGRAM_PATH);
  // The error box is captioned with the application title: the file name.
  const auto box = windows.WaitForClient(program.Pid(), "zolvat-x-change-broken-picture", 20s);
  ASSERT_TRUE(box.has_value()) << program.StandardError();
  EXPECT_FALSE(windows.ClientTitled(program.Pid(), kCaption).has_value())
      << "the window must not be shown after a start-up error";
  ASSERT_TRUE(WaitUntil([&] { return windows.ActiveWindow() == box; }, 5s));
  input.Key("Return");
  EXPECT_EQ(program.WaitForExit(5s), 1) << program.StandardError();
  EXPECT_FALSE(program.TermSignal().has_value());
}

}  // namespace
}  // namespace testing_support
