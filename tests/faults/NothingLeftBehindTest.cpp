// However a test ends (its program aborts, the test process aborts, CTest
// kills it at its time-out), it fails at once and leaves no process behind:
// no tray host, no program, no engine process, none holding the output
// that CTest reads to its end. Each case runs one test of this program in
// a process of its own, reads its output through a pipe as CTest does,
// and takes in every process orphaned on the way (a child subreaper), so
// that whatever outlives it is seen. Nor does a run of the program leave the
// folders its engine's sandbox makes for the desktop's portal, wherever GLib
// keeps the user's runtime folder; those of other programs stay.
#include "ProgramFixture.h"

#include "KernelFeatures.h"
#include "Processes.h"
#include "Wait.h"
#include "platform/glib/GLibPtr.h"

#include <gio/gio.h>
#include <sys/prctl.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

namespace testing_support {
namespace {

// Where a running case writes the processes it has started, once they all run.
constexpr const char* kReportVariable = "ZOLVAT_NOTHING_LEFT_BEHIND_REPORT";
// Far beyond what any case needs; a wait that long means nothing ended it.
constexpr auto kForever = std::chrono::minutes(10);
// Starting the program, its tray host and its engine, and ending it all.
constexpr auto kWellWithinTheTimeOut = std::chrono::seconds(60);

// The cases, each run alone as a child of the test below: it starts the
// program beside its tray host and waits for the engine's processes, writes
// down what runs, and then ends as its name says.
class RunningCase : public ProgramFixture {
 protected:
  void SetUp() override {
    if (std::getenv(kReportVariable) == nullptr) {
      GTEST_SKIP() << "run only by NothingLeftBehindTest";
    }
    Start();
    ASSERT_TRUE(WaitWhileRunning([] { return WebProcessCount() > 0; }, 20s))
        << "the engine started no web process";
    std::ofstream report(std::getenv(kReportVariable));
    for (const auto& process : DescendantsOf(getpid())) {
      report << process.pid << ' ' << process.name << '\n';
    }
    report << "ready\n";
  }

  static int WebProcessCount() {
    const auto below = DescendantsOf(getpid());
    return static_cast<int>(std::count_if(below.begin(), below.end(), [](const auto& process) {
      return process.name.starts_with("WebKitWebProc");
    }));
  }
};

TEST_F(RunningCase, DISABLED_TestProcessAborts) { std::abort(); }

TEST_F(RunningCase, DISABLED_TestProcessHangs) {
  EXPECT_FALSE(WaitUntil([] { return false; }, kForever));
}

TEST_F(RunningCase, DISABLED_ProgramAborts) {
  ASSERT_EQ(kill(Pid(), SIGABRT), 0);
  EXPECT_TRUE(WaitForPaneText(Pane::Main, "a text that no page shows", kForever));
}

struct LeftBehindCase {
  const char* name;
  const char* test;
  // CTest's time-out: the case is killed once it runs.
  bool killed;
  // The test process's own end: a signal, else the failure exit status 1.
  int signal;
  // What its output says of why it failed.
  const char* says;
};

class NothingLeftBehindTest : public ::testing::TestWithParam<LeftBehindCase> {
 protected:
  // Each case runs the program.
  NothingLeftBehindTest() { SkipWithoutWebSandbox(); }

  void SetUp() override {
    // Orphans become our children instead of init's, so that we see them.
    ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
  }

  void TearDown() override {
    if (process_ && !done_) {
      g_subprocess_force_exit(process_.get());
      EXPECT_TRUE(WaitUntil([&] { return done_; }, 10s));
    }
  }

  // Runs the case with its output on a pipe, read until its end.
  void Run(const std::string& test) {
    const auto launcher =
        platform::AdoptGObject(g_subprocess_launcher_new(static_cast<GSubprocessFlags>(
            G_SUBPROCESS_FLAGS_STDOUT_PIPE | G_SUBPROCESS_FLAGS_STDERR_MERGE)));
    g_subprocess_launcher_setenv(launcher.get(), kReportVariable, report_.c_str(), TRUE);
    const std::string self = std::filesystem::read_symlink("/proc/self/exe");
    const std::string filter = "--gtest_filter=RunningCase." + test;
    const char* argv[] = {self.c_str(), filter.c_str(), "--gtest_also_run_disabled_tests", nullptr};
    GError* failure = nullptr;
    process_.reset(g_subprocess_launcher_spawnv(launcher.get(), argv, &failure));
    const platform::ErrorPtr error(failure);
    ASSERT_TRUE(process_) << error->message;
    g_subprocess_communicate_utf8_async(
        process_.get(), nullptr, nullptr,
        [](GObject* process, GAsyncResult* result, gpointer self) {
          auto& test = *static_cast<NothingLeftBehindTest*>(self);
          char* out = nullptr;
          g_subprocess_communicate_utf8_finish(G_SUBPROCESS(process), result, &out, nullptr,
                                               nullptr);
          const platform::CharPtr owned(out);
          test.output_ = owned ? owned.get() : "";
          test.done_ = true;
        },
        this);
  }

  std::vector<ProcessEntry> Reported() const {
    std::ifstream report(report_);
    std::vector<ProcessEntry> processes;
    ProcessEntry process;
    while (report >> process.pid >> process.name) {
      processes.push_back(process);
    }
    return processes;
  }

  bool Ready() const {
    std::ifstream report(report_);
    const std::string text{std::istreambuf_iterator<char>(report), {}};
    return text.ends_with("ready\n");
  }

  static std::vector<ProcessEntry> LiveDescendants() {
    auto below = DescendantsOf(getpid());
    std::erase_if(below, [](const ProcessEntry& process) { return !IsAlive(process.pid); });
    return below;
  }

  static std::string Names(const std::vector<ProcessEntry>& processes) {
    std::string names;
    for (const auto& process : processes) {
      names += " " + process.name + "(" + std::to_string(process.pid) + ")";
    }
    return names;
  }

  TempFolder folder_;
  std::filesystem::path report_ = folder_.Path() / "report";
  platform::GObjectPtr<GSubprocess> process_;
  bool done_ = false;
  std::string output_;
};

TEST_P(NothingLeftBehindTest, TheTestFailsAtOnceAndLeavesNoProcessBehind) {
  const auto& param = GetParam();
  Run(param.test);
  if (param.killed) {
    ASSERT_TRUE(WaitUntil([&] { return Ready() || done_; }, kWellWithinTheTimeOut))
        << "the case did not get its processes running";
    ASSERT_FALSE(done_) << output_;
    g_subprocess_send_signal(process_.get(), SIGKILL);
  }
  // The pipe closes once no process holds it, and the case has ended.
  ASSERT_TRUE(WaitUntil([&] { return done_; }, kWellWithinTheTimeOut))
      << "the case's output was held open, or the case did not end:" << Names(LiveDescendants());
  if (param.signal != 0) {
    ASSERT_TRUE(g_subprocess_get_if_signaled(process_.get())) << output_;
    EXPECT_EQ(g_subprocess_get_term_sig(process_.get()), param.signal) << output_;
  } else {
    ASSERT_TRUE(g_subprocess_get_if_exited(process_.get())) << output_;
    EXPECT_NE(g_subprocess_get_exit_status(process_.get()), 0) << output_;
  }
  EXPECT_NE(output_.find(param.says), std::string::npos) << output_;

  const auto started = Reported();
  // The tray host, the program and at least one engine process ran.
  ASSERT_GE(started.size(), 3U) << Names(started) << "\n" << output_;
  EXPECT_TRUE(WaitUntil([] { return LiveDescendants().empty(); }, 10s))
      << "left behind:" << Names(LiveDescendants());
  for (const auto& process : started) {
    EXPECT_FALSE(IsAlive(process.pid)) << process.name << " (" << process.pid << ") still runs";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Endings, NothingLeftBehindTest,
    ::testing::Values(LeftBehindCase{"TestProcessAborts", "DISABLED_TestProcessAborts", false,
                                     SIGABRT, "[ RUN"},
                      LeftBehindCase{"TestProcessKilledAtItsTimeOut", "DISABLED_TestProcessHangs",
                                     true, SIGKILL, "[ RUN"},
                      LeftBehindCase{"ProgramAborts", "DISABLED_ProgramAborts", false, 0,
                                     "The program ended (signal 6)"}),
    [](const auto& info) { return std::string(info.param.name); });

namespace fs = std::filesystem;

struct RuntimeCase {
  const char* name;
  // Whether XDG_RUNTIME_DIR is set; GLib falls back to the cache folder.
  bool set;
};

class SandboxFoldersTest : public ProgramFixture,
                           public ::testing::WithParamInterface<RuntimeCase> {
 protected:
  // Where the engine's sandbox keeps its instances for the desktop's portal.
  fs::path Instances() const {
    return GetParam().set ? Runtime() / ".flatpak" : home_.Path() / ".cache" / ".flatpak";
  }
  fs::path Runtime() const { return home_.Path() / "runtime"; }

  Launch ThisLaunch() const {
    if (GetParam().set) {
      return Launch{.environment = {{"XDG_RUNTIME_DIR", Runtime().string()}}};
    }
    return Launch{.wrapper = {"env", "-u", "XDG_RUNTIME_DIR"}};
  }

  // The instances the engine names after the program's process: webkit-PID-N.
  std::vector<std::string> OfTheRun() const {
    std::vector<std::string> names;
    const std::string start = "webkit-" + std::to_string(Pid()) + "-";
    std::error_code error;
    for (fs::directory_iterator entry(Instances(), error), end; !error && entry != end;
         entry.increment(error)) {
      if (const std::string name = entry->path().filename().string(); name.starts_with(start)) {
        names.push_back(name);
      }
    }
    return names;
  }

  static std::string Listed(const std::vector<std::string>& names) {
    std::string list;
    for (const auto& name : names) {
      list += " " + name;
    }
    return list;
  }
};

TEST_P(SandboxFoldersTest, ARunTakesAwayTheFoldersOfItsSandboxAndOnlyThose) {
  // Another program's: a Flatpak instance and another WebKit program's.
  fs::create_directories(Runtime());
  fs::permissions(Runtime(), fs::perms::owner_all);
  const std::vector<fs::path> others = {Instances() / "4242", Instances() / "webkit-1-1"};
  for (const auto& other : others) {
    fs::create_directories(other);
    std::ofstream(other / "bwrapinfo.json") << "{\"child-pid\": 2}\n";
  }
  TestSite site;
  ExchangePages::ServeOn(site);
  Start(ThisLaunch());
  // Each pane's web process was sandboxed.
  ASSERT_TRUE(WaitWhileRunning([&] { return OfTheRun().size() >= 2; }, 20s))
      << "the engine made no instance folders in " << Instances() << ":" << Listed(OfTheRun());
  const int pid = Pid();
  windows_.Close(window_);
  ASSERT_EQ(Program().WaitForExit(10s), 0) << Program().StandardError();
  EXPECT_EQ(OfTheRun(), std::vector<std::string>{}) << "left behind by " << pid;
  for (const auto& other : others) {
    EXPECT_TRUE(fs::exists(other / "bwrapinfo.json")) << "another program's " << other;
  }
}

INSTANTIATE_TEST_SUITE_P(RuntimeFolders, SandboxFoldersTest,
                         ::testing::Values(RuntimeCase{"XdgRuntimeDir", true},
                                           RuntimeCase{"NoneSetSoTheCacheFolder", false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace testing_support
