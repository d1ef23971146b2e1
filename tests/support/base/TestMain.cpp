// The main of the tests that run the window inside the test process: the
// session folders point into a fresh temporary home before GLib reads them.
//
// It ends with ZOLVAT_TEST_SKIPPED_STATUS, which CTest reports as a skip,
// only when every case that was to run skipped and none failed: a test with
// one case skipped beside others that ran passes or fails by those.
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

bool AllSkipped(const testing::UnitTest& unit) {
  return unit.test_to_run_count() > 0 && unit.skipped_test_count() == unit.test_to_run_count() &&
         unit.failed_test_count() == 0;
}

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  testing_support::TempFolder home;
  const auto set = [&](const char* name, const char* sub) {
    setenv(name, (home.Path() / sub).c_str(), 1);
  };
  set("HOME", "");
  set("XDG_DATA_HOME", ".local/share");
  set("XDG_CACHE_HOME", ".cache");
  set("XDG_CONFIG_HOME", ".config");
  const int status = RUN_ALL_TESTS();
  if (status == 0 && AllSkipped(*testing::UnitTest::GetInstance())) {
    return ZOLVAT_TEST_SKIPPED_STATUS;
  }
  return status;
}
