// The main of the tests that run the window inside the test process: the
// session folders point into a fresh temporary home before GLib reads them.
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>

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
  return RUN_ALL_TESTS();
}
