// The Debian package as a user installs it: apt-get puts it on this machine,
// the launcher entry it brings starts the installed program, whose window
// shows the exchange and carries the class the entry names, and the icon
// theme finds the icon the entry names. The package is purged afterwards, so
// the machine is left without it (also when it was installed before).
#include "ProgramFixture.h"
#include "ProgramInfo.h"
#include "TestSite.h"
#include "XOwners.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <unistd.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

// Last: Xlib's macros (None, Status) clash with names in the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace testing_support {
namespace {

using namespace std::chrono_literals;

constexpr const char* kPackageName = "zolvat-x-change";
constexpr const char* kInstalledProgram = "/usr/bin/zolvat-x-change";
constexpr const char* kEntryGroup = "Desktop Entry";

struct Outcome {
  bool succeeded = false;
  std::string output;
};

// Runs a command to its end; apt-get waits for a lock that another run may
// hold, so the wait is bounded by the lock timeout given to it, not here.
Outcome RunToEnd(const std::vector<std::string>& command) {
  std::vector<char*> argv;
  for (const auto& word : command) {
    argv.push_back(const_cast<char*>(word.c_str()));
  }
  argv.push_back(nullptr);
  const platform::StrvPtr environment(
      g_environ_setenv(g_get_environ(), "DEBIAN_FRONTEND", "noninteractive", TRUE));
  char* out = nullptr;
  char* err = nullptr;
  int status = 0;
  GError* error = nullptr;
  Outcome outcome;
  const bool spawned = g_spawn_sync(nullptr, argv.data(), environment.get(), G_SPAWN_SEARCH_PATH,
                                    nullptr, nullptr, &out, &err, &status, &error);
  const platform::CharPtr ownedOut(out);
  const platform::CharPtr ownedErr(err);
  const platform::ErrorPtr failure(error);
  if (spawned) {
    outcome.succeeded = g_spawn_check_wait_status(status, nullptr);
    outcome.output = std::string(out) + err;
  } else {
    outcome.output = failure->message;
  }
  return outcome;
}

std::string EntryPath() {
  return std::string("/usr/share/applications/") + program::AppId + ".desktop";
}

std::string EntryValue(const std::string& key) {
  const platform::CPtr<GKeyFile, g_key_file_free> entry(g_key_file_new());
  if (!g_key_file_load_from_file(entry.get(), EntryPath().c_str(), G_KEY_FILE_NONE, nullptr)) {
    return {};
  }
  const platform::CharPtr value(
      g_key_file_get_string(entry.get(), kEntryGroup, key.c_str(), nullptr));
  return value ? value.get() : "";
}

// The instance part of WM_CLASS, which docks compare with StartupWMClass.
std::string WmClassName(const XWindows& windows, XWindow window) {
  XClassHint hint{};
  if (XGetClassHint(windows.Connection(), window, &hint) == 0) {
    return {};
  }
  const XPtr<char> name(hint.res_name);
  const XPtr<char> className(hint.res_class);
  return name ? name.get() : "";
}

class InstalledPackageTest : public ProgramFixture {
 protected:
  static bool IsRoot() { return geteuid() == 0; }

  static void SetUpTestSuite() {
    installedBefore_ = InstalledVersion();
    if (IsRoot() && installedBefore_.empty()) {
      // --reinstall: a package of the same version left by an earlier run
      // would otherwise be kept as it is.
      installation_ = RunToEnd({"apt-get", "install", "-y", "-q", "--reinstall", "-o",
                                "DPkg::Lock::Timeout=120", ZOLVAT_PACKAGE_FILE});
    }
  }

  static void TearDownTestSuite() {
    if (installation_.has_value()) {
      const auto removal =
          RunToEnd({"apt-get", "purge", "-y", "-q", "-o", "DPkg::Lock::Timeout=120", kPackageName});
      if (!removal.succeeded) {
        ADD_FAILURE() << "Cannot remove the package again:\n" << removal.output;
      }
    }
  }

  void SetUp() override {
    if (!IsRoot()) {
      GTEST_SKIP() << "Installing the package needs root (apt-get); run the tests as root to "
                      "include this one";
    }
    if (!installedBefore_.empty()) {
      GTEST_SKIP() << kPackageName << " " << installedBefore_
                   << " is installed on this machine: the test would replace it with the "
                      "package it built and then remove it. Remove it (apt-get remove "
                   << kPackageName << ") to include this test";
    }
    ASSERT_TRUE(installation_->succeeded)
        << "apt-get cannot install " << ZOLVAT_PACKAGE_FILE << ":\n"
        << installation_->output;
  }

  // The version of the package that was installed before the tests ran,
  // if one was: the user's, which the tests leave as it is.
  static std::string InstalledVersion() {
    const auto query = RunToEnd(
        {"dpkg-query", "--showformat=${db:Status-Status} ${Version}", "--show", kPackageName});
    const std::string installed = "installed ";
    return query.succeeded && query.output.starts_with(installed)
               ? query.output.substr(installed.size())
               : "";
  }

  static inline std::optional<Outcome> installation_;
  static inline std::string installedBefore_;
};

TEST_F(InstalledPackageTest, TheLauncherEntryStartsTheInstalledProgramWhoseWindowItNames) {
  const std::string exec = EntryValue("Exec");
  ASSERT_FALSE(exec.empty()) << "no Exec= in " << EntryPath();
  const platform::CharPtr found(g_find_program_in_path(exec.c_str()));
  ASSERT_TRUE(found) << exec << " is not found in PATH";
  EXPECT_STREQ(found.get(), kInstalledProgram);

  TestSite site;
  site.ServeFolder(ZOLVAT_TEST_DATA_DIR "/site");
  Start(Launch{.executable = found.get()});
  EXPECT_TRUE(site.WaitForRequests("/obm/", 1, 10s));
  EXPECT_TRUE(site.WaitForRequests("/obm/1.htm", 1, 10s));
  EXPECT_EQ(WmClassName(windows_, window_), EntryValue("StartupWMClass"));

  windows_.Close(window_);
  EXPECT_EQ(Program().WaitForExit(5s), 0) << Program().StandardError();
}

TEST_F(InstalledPackageTest, TheIconThemeFindsTheEntrysIconAtEachSize) {
  const std::string icon = EntryValue("Icon");
  ASSERT_EQ(icon, program::AppId);
  ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "no display for GTK";
  // A theme of its own reads the folders as they are now, not as the
  // default theme may have cached them before the installation.
  const auto theme = platform::AdoptGObject(gtk_icon_theme_new());
  const std::string folder = "/usr/share/icons/hicolor/";
  const struct {
    int size;
    std::string file;
  } cases[] = {
      {32, folder + "32x32/apps/" + icon + ".png"},
      {48, folder + "48x48/apps/" + icon + ".png"},
      {128, folder + "128x128/apps/" + icon + ".png"},
      // Larger than any picture: the drawing scales to it.
      {256, folder + "scalable/apps/" + icon + ".svg"},
  };
  for (const auto& [size, file] : cases) {
    SCOPED_TRACE("size " + std::to_string(size));
    const auto info = platform::AdoptGObject(
        gtk_icon_theme_lookup_icon(theme.get(), icon.c_str(), size, GtkIconLookupFlags{}));
    ASSERT_TRUE(info) << "the icon theme has no " << icon;
    EXPECT_EQ(gtk_icon_info_get_filename(info.get()), file);
  }
}

}  // namespace
}  // namespace testing_support
