// The program built with a damaged picture or window description: a clear
// error box that names what is wrong, no window, exit status 1, no crash.
#include "ProgramFixture.h"

#include <algorithm>
#include <iostream>

namespace testing_support {
namespace {

struct DamageCase {
  // The program's name is zolvat-x-change-NAME; it is also the box's title.
  const char* name;
  // What the box must say: what is damaged and how.
  std::vector<std::string> says;
};

class DamagedBuildTest : public ProgramFixture, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(DamagedBuildTest, AClearErrorBoxNamesTheDamageAndTheProgramEndsWithStatusOne) {
  const DamageCase& damage = GetParam();
  const std::string title = std::string("zolvat-x-change-") + damage.name;
  Run(Launch{.executable = std::string(ZOLVAT_DAMAGED_PROGRAM_FOLDER) + "/" + title});
  const auto box = WaitForWindowOf(Program(), title);
  ASSERT_TRUE(box.has_value()) << "no error box; " << Program().StandardError();
  std::string text;
  EXPECT_TRUE(
      WaitUntil([&] { return !(text = reader_.AlertText(Pid()).value_or("")).empty(); }, 5s))
      << "the box shows no text";
  std::string shown = text;
  std::replace(shown.begin(), shown.end(), '\n', '|');
  std::cout << damage.name << ": the box says \"" << shown << "\"\n";
  for (const auto& part : damage.says) {
    EXPECT_NE(text.find(part), std::string::npos) << "the box does not say \"" << part << "\"";
  }
  EXPECT_FALSE(windows_.ClientTitled(Pid(), kCaption).has_value())
      << "the window was shown after the error";

  ASSERT_TRUE(WaitUntil([&] { return windows_.ActiveWindow() == box; }, 5s));
  input_.Key("Return");
  EXPECT_EQ(Program().WaitForExit(5s), 1) << Program().StandardError();
  EXPECT_FALSE(Program().TermSignal().has_value()) << "the program crashed";
}

INSTANTIATE_TEST_SUITE_P(
    Damage, DamagedBuildTest,
    ::testing::Values(DamageCase{"broken-picture", {"images/back.jpg", "not a valid JPEG image"}},
                      DamageCase{"not-a-jpeg", {"images/forward.jpg", "Not a JPEG file"}},
                      DamageCase{"corrupt-picture", {"images/home.jpg", "not a valid JPEG image"}},
                      DamageCase{"missing-object", {"\"Image3\"", "TForm1"}},
                      DamageCase{"wrong-picture-class", {"\"Image1\"", "GtkButton", "TForm1"}},
                      DamageCase{"wrong-pane-class", {"\"CppWebBrowser1\"", "GtkFrame", "TForm1"}}),
    [](const auto& info) {
      std::string name = info.param.name;
      std::erase(name, '-');
      return name;
    });

}  // namespace
}  // namespace testing_support
