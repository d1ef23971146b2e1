// Which render node the web processes are told of: the machine's first, by
// the kernel's numbering, whatever else the folder holds; and whether a
// GPU's driver renders, which decides how the panes are painted.
#include "EnvironmentOverride.h"
#include "TempFolder.h"
#include "platform/browser/engine/EngineGraphics.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

// Runs two functions of platform::engine_graphics against temporary folders laid out like /dev/dri
// and /sys/class/drm, so that the machine's own devices do not matter. One table lists file names
// and the node to be chosen among them; the other pairs nodes with drivers and goes through two
// tests, which differ in their setting of LIBGL_ALWAYS_SOFTWARE. Each fixture's SetUp fills its
// folders from GetParam() before the test body asks.
struct FolderCase {
  const char* what;
  std::vector<std::string> entries;
  // A bare name, joined to the temporary folder's path in the test; it need not be among the
  // entries.
  const char* chosen;
};

class EngineGraphicsTest : public ::testing::TestWithParam<FolderCase> {
 protected:
  void SetUp() override {
    for (const std::string& entry : GetParam().entries) {
      // An ordinary file, not a device, so a node can be told here only by its name.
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

// An empty folder still gives renderD128. In the last case "renderD", "renderD-1" and "renderD12x"
// all sort before "renderD131" as text, so taking the smallest name with the right prefix would
// fail.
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

// Render nodes, each with the kernel driver its device's class entry links
// to, or none where the entry is missing.
struct DevicesCase {
  const char* what;
  std::vector<std::pair<std::string, std::optional<std::string>>> nodes;
  bool hardware;
};

class HardwareRendererTest : public ::testing::TestWithParam<DevicesCase> {
 protected:
  void SetUp() override {
    for (const auto& [node, driver] : GetParam().nodes) {
      std::ofstream(devices_.Path() / node).put('\n');
      if (driver) {
        // As sysfs has it: class/drm/NODE/device/driver -> .../drivers/NAME.
        const auto device = classes_.Path() / node / "device";
        std::filesystem::create_directories(device);
        // Nothing here creates the link's target, so the driver's name, such as i915, can be had
        // only from the link's own text.
        std::filesystem::create_directory_symlink("../../../bus/pci/drivers/" + *driver,
                                                  device / "driver");
      }
    }
  }

  bool HasHardwareRenderer() const {
    return platform::engine_graphics::HasHardwareRenderer(devices_.Path().string(),
                                                          classes_.Path().string());
  }

  testing_support::TempFolder devices_;
  testing_support::TempFolder classes_;
};

const std::map<std::string, std::string> kRendersAsItMay = {{"LIBGL_ALWAYS_SOFTWARE", ""}};
const std::map<std::string, std::string> kInSoftware = {{"LIBGL_ALWAYS_SOFTWARE", "1"}};

TEST_P(HardwareRendererTest, TellsAGpuDriverFromNoneOrASoftwareOne) {
  // Named so that it lives to the end of the test; an unnamed temporary would be gone before the
  // call.
  const testing_support::EnvironmentOverride rendering(kRendersAsItMay);
  EXPECT_EQ(HasHardwareRenderer(), GetParam().hardware) << GetParam().what;
}

// Takes the same devices as the test above: i915 on renderD128 counts there and must not here.
TEST_P(HardwareRendererTest, MesaToldToRenderInSoftwareHasNone) {
  const testing_support::EnvironmentOverride rendering(kInSoftware);
  EXPECT_FALSE(HasHardwareRenderer()) << GetParam().what;
}

// With vkms on renderD128 and amdgpu on renderD129 the answer is true, so looking at the first
// node alone is not enough.
const DevicesCase kDevices[] = {
    {"no render node", {}, false},
    {"a GPU's driver", {{"card0", std::nullopt}, {"renderD128", "i915"}}, true},
    {"a virtual GEM device only", {{"renderD128", "vgem"}}, false},
    {"a virtual display device, then a GPU",
     {{"renderD128", "vkms"}, {"renderD129", "amdgpu"}},
     true},
    {"a node the classes folder does not know", {{"renderD128", std::nullopt}}, false},
};

INSTANTIATE_TEST_SUITE_P(Devices, HardwareRendererTest, ::testing::ValuesIn(kDevices));

}  // namespace
