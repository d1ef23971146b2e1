// Which render node the web processes are told of: the machine's first, by
// the kernel's numbering, whatever else the folder holds.
#include "TempFolder.h"
#include "platform/browser/engine/EngineGraphics.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// The entries are file names to create in an empty folder, and chosen is the file name expected
// back, without the folder.
struct FolderCase {
  const char* what;
  std::vector<std::string> entries;
  const char* chosen;
};

class EngineGraphicsTest : public ::testing::TestWithParam<FolderCase> {
 protected:
  void SetUp() override {
    for (const std::string& entry : GetParam().entries) {
      // These are ordinary files holding one newline, so the choice is tested by name alone and no
      // graphics device is needed.
      std::ofstream(folder_.Path() / entry).put('\n');
    }
  }

  testing_support::TempFolder folder_;
};

TEST_P(EngineGraphicsTest, NamesTheFirstRenderNode) {
  EXPECT_EQ(platform::engine_graphics::FirstRenderNode(folder_.Path().string()),
            (folder_.Path() / GetParam().chosen).string())
      << GetParam().what;
}

// An empty folder still yields renderD128. In the last case renderD12x has digits after the prefix
// but does not end in them, so it is passed over, as are the bare prefix and the negative number,
// and renderD131 is left.
const FolderCase kFolders[] = {
    {"no graphics device", {}, "renderD128"},
    {"one device", {"card0", "renderD128"}, "renderD128"},
    {"two devices, listed in any order",
     {"renderD129", "card1", "renderD128", "card0"},
     "renderD128"},
    {"only a later node", {"card1", "renderD130"}, "renderD130"},
    {"names that only look like nodes",
     {"renderD", "renderD12x", "renderD-1", "renderD131"},
     "renderD131"},
};

INSTANTIATE_TEST_SUITE_P(Folders, EngineGraphicsTest, ::testing::ValuesIn(kFolders));

TEST(EngineGraphicsFolderTest, AMissingFolderNamesTheFirstNodeThereWouldBe) {
  EXPECT_EQ(platform::engine_graphics::FirstRenderNode("/nonexistent/dri"),
            "/nonexistent/dri/renderD128");
}

}  // namespace
