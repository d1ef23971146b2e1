// The program built with a damaged picture or window description: a clear
// error box that names what is wrong, no window, exit status 1, no crash.
#include "ProgramFixture.h"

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
  ExpectErrorBoxThenStatusOne(title, damage.name, damage.says);
}

INSTANTIATE_TEST_SUITE_P(
    Damage, DamagedBuildTest,
    ::testing::Values(
        DamageCase{"broken-picture", {"images/back.jpg", "not a valid JPEG image"}},
        DamageCase{"not-a-jpeg", {"images/forward.jpg", "Not a JPEG file"}},
        DamageCase{"corrupt-picture", {"images/home.jpg", "not a valid JPEG image"}},
        DamageCase{"broken-scaled-picture", {"images/refresh@2x.jpg", "not a valid JPEG image"}},
        DamageCase{"missing-object", {"\"Image3\"", "TForm1"}},
        DamageCase{"wrong-picture-class", {"\"Image1\"", "GtkButton", "TForm1"}},
        DamageCase{"wrong-pane-class", {"\"CppWebBrowser1\"", "GtkFrame", "TForm1"}},
        DamageCase{"wrong-client-area-class", {"GtkFixed", "FittedClientArea", "TForm1"}}),
    [](const auto& info) {
      std::string name = info.param.name;
      std::erase(name, '-');
      return name;
    });

}  // namespace
}  // namespace testing_support
