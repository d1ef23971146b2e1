// Two copies close while their pages still write into the session: each
// gives up its part of the session (the lock, the private folder) only once
// the engine's processes have let go of it, and the next copy finds the
// session whole.
#include "PageSignals.h"
#include "Processes.h"
#include "ProgramFixture.h"
#include "TestSite.h"
#include "Wait.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace testing_support {
namespace {

namespace fs = std::filesystem;

constexpr const char* kEngineNames[] = {"WebKitWebProces", "WebKitNetworkPr", "bwrap",
                                        "xdg-dbus-proxy"};

// How many writes a page tells the site of, once it has made them.
constexpr int kWritesTold = 50;
constexpr const char* kWrote = "wrote";

// Both pages write web storage and a cookie every few milliseconds, show
// how often they wrote before this visit, and tell the site once they have
// written kWritesTold times in it.
std::string WritingPage() {
  return R"(<title>Exchange</title>
<p id="kept">kept: <span id="count"></span></p>
<script>
  const before = Number(localStorage.getItem('writes') || 0);
  document.getElementById('count').textContent = String(before);
  let writes = before;
  setInterval(() => {
    writes += 1;
    localStorage.setItem('writes', String(writes));
    localStorage.setItem('ballast' + (writes % 50), 'x'.repeat(2000));
    document.cookie = 'writes=' + writes + '; Max-Age=86400; Path=/';
    if (writes === before + )" +
         std::to_string(kWritesTold) + ") { " + PageSignals::Send(kWrote) + R"( }
  }, 2);
</script>)";
}

std::vector<int> EnginePidsOf(int pid) {
  std::vector<int> pids;
  for (const auto& process : DescendantsOf(pid)) {
    for (const char* name : kEngineNames) {
      if (process.name == name) {
        pids.push_back(process.pid);
      }
    }
  }
  return pids;
}

std::string Alive(const std::vector<int>& pids) {
  std::string alive;
  for (const int pid : pids) {
    if (IsAlive(pid)) {
      alive += " " + std::to_string(pid);
    }
  }
  return alive;
}

// Whether nobody holds the session lock now; takes it only for a moment.
bool LockIsFree(const fs::path& lock) {
  const int fd = open(lock.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) {
    return false;
  }
  const bool free = flock(fd, LOCK_EX | LOCK_NB) == 0;
  close(fd);  // Drops the lock again at once.
  return free;
}

// Every copy has a private folder, its process id in the lock inside.
std::optional<fs::path> PrivateFolderOf(const fs::path& temporary, int pid) {
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(temporary, error)) {
    std::ifstream lock(entry.path() / "copy.lock");
    std::string owner;
    if (entry.path().filename().string().starts_with("zolvat-x-change-") && lock >> owner &&
        owner == std::to_string(pid)) {
      return entry.path();
    }
  }
  return std::nullopt;
}

class SessionEndTest : public ProgramFixture {
 protected:
  SessionEndTest() {
    site_.Page("/obm/", WritingPage());
    site_.Page("/obm/1.htm", WritingPage());
    fs::create_directories(temporary_);
  }

  Launch WithTemporaryFolder() const { return {.environment = {{"TMPDIR", temporary_.string()}}}; }

  // Closes the copy's window and watches, every millisecond until it has
  // ended, that `givenUp` does not hold while an engine process still runs.
  void CloseWatching(ProgramProcess& copy, XWindow window, const std::function<bool()>& givenUp,
                     const char* what) {
    const std::vector<int> engine = EnginePidsOf(copy.Pid());
    ASSERT_FALSE(engine.empty()) << "the copy started no engine process";
    windows_.Close(window);
    bool sawGivenUp = false;
    while (!copy.HasExited()) {
      if (givenUp()) {
        sawGivenUp = true;
        const std::string alive = Alive(engine);
        ASSERT_TRUE(alive.empty())
            << what << " while the engine's processes" << alive << " still ran";
      }
      Pump(1ms);
    }
    EXPECT_EQ(copy.WaitForExit(1s), 0) << copy.StandardError();
    EXPECT_TRUE(Alive(engine).empty()) << "engine processes outlived the copy:" << Alive(engine);
    EXPECT_TRUE(givenUp() || sawGivenUp) << what << " not at all";
  }

  TestSite site_;
  fs::path temporary_ = home_.Path() / "tmp";
  fs::path lock_ = home_.Path() / ".local/share/zolvat-x-change/session.lock";
};

TEST_F(SessionEndTest, EachCopyGivesUpItsSessionOnlyOnceTheEngineHasLetGo) {
  {
    const auto first = StartCopy(WithTemporaryFolder());
    const auto firstWindow = WaitForWindowOf(*first);
    ASSERT_TRUE(firstWindow) << first->StandardError();
    // The first copy's pages write before the second copy starts: waited
    // for only after it, two of the four had not told within 10 s under load.
    ASSERT_TRUE(PageSignals::WaitFor(site_, kWrote, 2, 10s))
        << PageSignals::Count(site_, kWrote) << " of the first copy's two pages wrote";
    const auto second = StartCopy(WithTemporaryFolder());
    const auto secondWindow = WaitForWindowOf(*second);
    ASSERT_TRUE(secondWindow) << second->StandardError();
    ASSERT_TRUE(site_.WaitForRequests("/obm/", 2, 10s));
    const auto secondsFolder = PrivateFolderOf(temporary_, second->Pid()).value_or("");
    ASSERT_TRUE(fs::exists(secondsFolder / "data")) << "the second copy made no private session";
    // Both copies close while their pages write.
    ASSERT_TRUE(PageSignals::WaitFor(site_, kWrote, 4, 10s))
        << PageSignals::Count(site_, kWrote) - 2 << " of the second copy's two pages wrote";

    CloseWatching(
        *second, *secondWindow, [&] { return !fs::exists(secondsFolder); },
        "the second copy's private folder was removed");
    CloseWatching(
        *first, *firstWindow, [&] { return LockIsFree(lock_); }, "the session lock was given up");
  }

  // The next copy claims the shared folders and finds what the first wrote.
  Start(WithTemporaryFolder());
  const auto nextsFolder = PrivateFolderOf(temporary_, Pid());
  ASSERT_TRUE(nextsFolder.has_value());
  EXPECT_FALSE(fs::exists(*nextsFolder / "data")) << "the next copy did not get the session";
  std::string shown;
  EXPECT_TRUE(WaitUntil(
      [&] {
        const auto documents = reader_.Documents(Pid(), kCaption);
        shown = documents && !documents->empty() ? documents->front() : "";
        return shown.find("kept: ") != std::string::npos &&
               shown.find("kept: 0") == std::string::npos;
      },
      15s))
      << "the next copy's page shows: " << shown;
  windows_.Close(window_);
  EXPECT_EQ(Program().WaitForExit(10s), 0) << Program().StandardError();
}

}  // namespace
}  // namespace testing_support
