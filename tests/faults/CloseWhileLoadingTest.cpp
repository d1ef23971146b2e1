// Closing the window while both pages are still on their way: the program
// ends at once with status 0 and takes the engine's processes with it.
#include "ProgramFixture.h"

#include "Processes.h"
#include "TestSite.h"

#include <iostream>

namespace testing_support {
namespace {

constexpr auto kExitLimit = std::chrono::milliseconds(1000);

class CloseWhileLoadingTest : public ProgramFixture {};

TEST_F(CloseWhileLoadingTest, TheProgramEndsWithinASecondAndLeavesNoChildBehind) {
  TestSite site;
  site.Page(ExchangePages::kHome, "<title>Exchange</title>");
  site.Page(ExchangePages::kNews, "<title>News</title>");
  site.Hold(ExchangePages::kHome);
  site.Hold(ExchangePages::kNews);
  Start();
  ASSERT_TRUE(site.WaitForRequests(ExchangePages::kHome, 1, 10s));
  ASSERT_TRUE(site.WaitForRequests(ExchangePages::kNews, 1, 10s));
  const auto children = DescendantsOf(Pid());
  ASSERT_FALSE(children.empty()) << "the engine's processes were not found";

  const auto closed = Clock::now();
  windows_.Close(window_);
  const auto status = Program().WaitForExit(5s);
  const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - closed);
  std::cout << "the program ended " << took.count() << " ms after the close; it had "
            << children.size() << " processes below it:";
  for (const auto& child : children) {
    std::cout << " " << child.name;
  }
  std::cout << "\n";
  RecordProperty("exit_after_close_ms", static_cast<int>(took.count()));
  EXPECT_EQ(status, 0) << Program().StandardError();
  EXPECT_LT(took, kExitLimit);

  const auto anyLeft = [&] {
    return std::any_of(children.begin(), children.end(),
                       [](const ProcessEntry& child) { return IsAlive(child.pid); });
  };
  // The engine's processes see the program's end on their connections to it.
  EXPECT_TRUE(WaitUntil([&] { return !anyLeft(); }, 2s));
  const auto gone = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - closed);
  std::cout << "the last of them was gone " << gone.count() << " ms after the close\n";
  for (const auto& child : children) {
    EXPECT_FALSE(IsAlive(child.pid)) << child.name << " " << child.pid << " is left behind";
  }
}

}  // namespace
}  // namespace testing_support
