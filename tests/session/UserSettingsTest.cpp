// What the program keeps for the user between runs: read back by the next
// run, in a folder of the user alone, written as it was set; a damaged file
// counts as none, a file that cannot be written leaves the run with what it
// holds, and what an earlier version kept under another key is read.
#include "TempFolder.h"
#include "platform/base/UserSettings.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <sstream>

namespace testing_support {
namespace {

// Checks platform::UserSettings through what it leaves on disk. Each test points it at a
// settings.ini path under its own TempFolder, sets or renames numbers by group and key, then reads
// them back. Where persistence matters, a second object on the same path does the reading, so a
// value held only in memory cannot pass. TextOf gives the raw file where the exact spelling
// counts.
TEST(UserSettingsTest, ANumberIsReadBackInTheNextRunFromAUserOnlyFolder) {
  TempFolder home;
  const auto folder = home.Path() / "config" / "program";
  std::filesystem::create_directories(folder);
  // Opened to 0755 first, so the 0700 expected below has to come from the settings tightening a
  // folder that already exists.
  std::filesystem::permissions(folder, std::filesystem::perms(0755));
  {
    platform::UserSettings settings(folder / "settings.ini");
    EXPECT_FALSE(settings.Number("zoom", "CppWebBrowser1").has_value());
    settings.SetNumber("zoom", "CppWebBrowser1", 1.25);
  }
  const platform::UserSettings next(folder / "settings.ini");
  EXPECT_EQ(next.Number("zoom", "CppWebBrowser1"), 1.25);
  EXPECT_FALSE(next.Number("zoom", "CppWebBrowser2").has_value());
  struct stat status {};
  ASSERT_EQ(stat(folder.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0700u);
}

// A file that cannot be opened gives an empty string, so a search in it finds nothing.
std::string TextOf(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(UserSettingsTest, ANumberIsWrittenAsItWasSet) {
  TempFolder home;
  const auto file = home.Path() / "settings.ini";
  platform::UserSettings settings(file);
  for (const double zoom : {1.1, 0.67, 0.3, 1.25, 3.0}) {
    SCOPED_TRACE(zoom);
    settings.SetNumber("zoom", "main-pane", zoom);
    std::ostringstream shortest;
    // Default stream precision is six significant digits: 1.1 gives "1.1" and 3.0 gives "3".
    shortest << zoom;
    // The newlines on both sides match the whole line, so 1.1000000000000001 would fail for 1.1.
    EXPECT_NE(TextOf(file).find("\nmain-pane=" + shortest.str() + "\n"), std::string::npos)
        << TextOf(file);
    // Read while the first object still lives: the value must be on disk once SetNumber returns.
    EXPECT_EQ(platform::UserSettings(file).Number("zoom", "main-pane"), zoom);
  }
}

TEST(UserSettingsTest, AValueKeptUnderAFormerKeyMovesToTheNewOne) {
  TempFolder home;
  const auto file = home.Path() / "settings.ini";
  // The temporary stream closes at the end of this statement, so the text is on disk before the
  // settings open it. 1.1000000000000001 parses to the same double as 1.1.
  std::ofstream(file) << "[zoom]\nCppWebBrowser1=1.1000000000000001\nCppWebBrowser2=0.9\n"
                         "lower-pane=1.5\n";
  {
    platform::UserSettings settings(file);
    settings.Rename("zoom", "CppWebBrowser1", "main-pane");
    // Both keys exist here: lower-pane keeps 1.5, and the former key with its 0.9 goes.
    settings.Rename("zoom", "CppWebBrowser2", "lower-pane");
    settings.Rename("zoom", "absent", "popups");
    EXPECT_EQ(settings.Number("zoom", "main-pane"), 1.1);
    EXPECT_EQ(settings.Number("zoom", "lower-pane"), 1.5) << "the newer value was replaced";
    EXPECT_FALSE(settings.Number("zoom", "popups").has_value());
  }
  const std::string text = TextOf(file);
  EXPECT_EQ(text.find("CppWebBrowser"), std::string::npos) << text;
  EXPECT_NE(text.find("\nmain-pane=1.1\n"), std::string::npos) << text;
  EXPECT_EQ(platform::UserSettings(file).Number("zoom", "main-pane"), 1.1);
}

struct DamageCase {
  const char* name;
  const char* content;
};

class DamagedSettingsTest : public ::testing::TestWithParam<DamageCase> {};

TEST_P(DamagedSettingsTest, CountsAsNoneAndIsWrittenAnew) {
  TempFolder home;
  const auto file = home.Path() / "settings.ini";
  std::ofstream(file) << GetParam().content;
  {
    platform::UserSettings settings(file);
    EXPECT_FALSE(settings.Number("zoom", "popups").has_value());
    settings.SetNumber("zoom", "popups", 0.9);
  }
  EXPECT_EQ(platform::UserSettings(file).Number("zoom", "popups"), 0.9);
}

INSTANTIATE_TEST_SUITE_P(Damages, DamagedSettingsTest,
                         ::testing::Values(DamageCase{"NotAKeyFile", "\x01\x02 not a key file\n"},
                                           DamageCase{"NotANumber", "[zoom]\npopups=large\n"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(UserSettingsTest, AFileThatCannotBeWrittenKeepsTheValueForTheRun) {
  TempFolder home;
  // A regular file where a folder is needed makes the write fail even for root, which permission
  // bits would not.
  std::ofstream(home.Path() / "not-a-folder") << "x";
  platform::UserSettings settings(home.Path() / "not-a-folder" / "settings.ini");
  settings.SetNumber("zoom", "CppWebBrowser2", 1.5);
  settings.SetNumber("zoom", "CppWebBrowser2", 1.75);
  EXPECT_EQ(settings.Number("zoom", "CppWebBrowser2"), 1.75);
}

}  // namespace
}  // namespace testing_support
