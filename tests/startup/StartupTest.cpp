// The program as a user starts it: its window, what the command line does
// (nothing), and its exit status.
#include "ProgramFixture.h"
#include "TestSite.h"

namespace testing_support {
namespace {

class StartupTest : public ProgramFixture,
                    public ::testing::WithParamInterface<std::vector<std::string>> {
 protected:
  // The folder is served before the test body starts the program, so the program's first page
  // requests find an answer.
  void SetUp() override { site_.ServeFolder(ZOLVAT_TEST_DATA_DIR "/site"); }

  TestSite site_;
};

TEST_P(StartupTest, ArgumentsChangeNothingAndClosingTheWindowEndsWithStatusZero) {
  // Start throws unless a settled window appears, so arguments that kept the program from starting
  // would fail the test here.
  Start(Launch{.arguments = GetParam()});
  EXPECT_TRUE(site_.WaitForRequests("/obm/", 1, 10s));
  EXPECT_TRUE(site_.WaitForRequests("/obm/1.htm", 1, 10s));
  const auto client = windows_.ClientArea(window_);
  EXPECT_EQ(client.width, 513);
  EXPECT_EQ(client.height, 649);

  windows_.Close(window_);
  EXPECT_EQ(Program().WaitForExit(5s), 0) << Program().StandardError();
}

// The sets are no arguments, options in the style of GTK's own, and an address with options.
// Acting on --help, for example, would normally end a program before it showed a window.
INSTANTIATE_TEST_SUITE_P(
    CommandLines, StartupTest,
    ::testing::Values(std::vector<std::string>{},
                      std::vector<std::string>{"--display=:9999", "--gtk-module=missing",
                                               "--class=Other", "--name=other", "--sync"},
                      std::vector<std::string>{"https://elsewhere.invalid/", "-x", "--help"}));

class StartupFailureTest : public ProgramFixture {};

TEST_F(StartupFailureTest, AStartupErrorIsShownAndTheProgramEndsWithStatusOne) {
  // Run returns at once. Start would wait for a window titled kCaption and throw, as none is to
  // come.
  Run(Launch{.executable = ZOLVAT_BROKEN_PICTURE_PROGRAM_PATH});
  // The error box is captioned with the application title: the file name.
  const auto box = WaitForWindowOf(Program(), "zolvat-x-change-broken-picture");
  ASSERT_TRUE(box.has_value()) << Program().StandardError();
  EXPECT_FALSE(windows_.ClientTitled(Pid(), kCaption).has_value())
      << "the window must not be shown after a start-up error";
  // A key press goes to the window that has the focus, so Return must wait until the box is
  // active.
  ASSERT_TRUE(WaitUntil([&] { return windows_.ActiveWindow() == box; }, 5s));
  input_.Key("Return");
  EXPECT_EQ(Program().WaitForExit(5s), 1) << Program().StandardError();
  EXPECT_FALSE(Program().TermSignal().has_value());
}

}  // namespace
}  // namespace testing_support
