// How the program ends and what it leaves: asked to end by a signal it
// closes as when its window is closed; the folders a killed copy left are
// removed at the next start; the session's files are the user's alone.
#include "PageSignals.h"
#include "ProgramFixture.h"

#include "TestSite.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <set>

namespace testing_support {
namespace {

namespace fs = std::filesystem;

// The name is also part of paths: the prefix of the private folders and the folder names under
// .local/share and .cache.
constexpr const char* kProgram = ProgramFixture::kProgramName;

// Copies run with TMPDIR inside the test's own home, so the private folders can be listed there,
// and the process id in a folder's copy.lock tells whose it is.
class EndingTest : public ProgramFixture {
 protected:
  // The folder has to exist before a copy starts with it as TMPDIR, and directory_iterator in
  // PrivateFolders throws if it is missing.
  void SetUp() override {
    site_.ServeFolder(ZOLVAT_TEST_DATA_DIR "/site");
    fs::create_directories(Temporary());
  }

  // The copies' own temporary folder, so that only theirs are seen.
  fs::path Temporary() const { return home_.Path() / "tmp"; }
  std::map<std::string, std::string> Environment() const {
    return {{"TMPDIR", Temporary().string()}};
  }

  // The private folders in the temporary folder.
  std::set<fs::path> PrivateFolders() const {
    std::set<fs::path> folders;
    for (const auto& entry : fs::directory_iterator(Temporary())) {
      // Only the name is compared, so a folder such as the prefix followed by "abcdef" counts too,
      // whoever made it.
      if (entry.path().filename().string().starts_with(std::string(kProgram) + "-")) {
        folders.insert(entry.path());
      }
    }
    return folders;
  }

  // The private folder of the copy with that process id.
  std::optional<fs::path> FolderOf(int pid) const {
    for (const auto& folder : PrivateFolders()) {
      std::ifstream lock(folder / "copy.lock");
      std::string owner;
      // A missing or empty copy.lock fails the read, and the folder is passed over.
      if (lock >> owner && owner == std::to_string(pid)) {
        return folder;
      }
    }
    return std::nullopt;
  }

  // Returns once the copy's window is up. The check is an EXPECT because ASSERT cannot be used in
  // a function that returns a value.
  std::unique_ptr<ProgramProcess> StartAnother() {
    auto copy = StartCopy({.environment = Environment()});
    EXPECT_TRUE(WaitForWindowOf(*copy)) << copy->StandardError();
    return copy;
  }

  // Probes the lock by trying to take it: the kernel drops a flock when its holder's descriptors
  // close, so a refusal means a process still has it. A file that cannot be opened counts as not
  // locked.
  static bool IsLockedByALiveCopy(const fs::path& lockFile) {
    const int fd = open(lockFile.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
      return false;
    }
    // LOCK_NB makes the call return at once instead of waiting for the holder. If the lock was
    // free, the close below gives it up again.
    const bool locked = flock(fd, LOCK_EX | LOCK_NB) != 0;
    close(fd);
    return locked;
  }

  TestSite site_;
};

struct SignalCase {
  const char* name;
  int signal;
};

class EndSignalTest : public EndingTest, public ::testing::WithParamInterface<SignalCase> {};

TEST_P(EndSignalTest, TheProgramClosesAsWhenItsWindowIsClosed) {
  const int signal = GetParam().signal;
  Start(Environment());
  auto second = StartAnother();
  ASSERT_TRUE(FolderOf(Pid()).has_value());
  // Looked up while the copy runs, since the lookup needs the copy.lock that should be gone after
  // the end.
  const auto secondFolder = FolderOf(second->Pid());
  ASSERT_TRUE(secondFolder.has_value()) << "the second copy has no private folder";
  EXPECT_TRUE(fs::exists(*secondFolder / "data")) << "the second copy keeps its session elsewhere";

  // The second copy ends first, while the first still runs, so its folder is checked apart from
  // the first one's.
  kill(second->Pid(), signal);
  EXPECT_EQ(second->WaitForExit(15s), 0) << second->StandardError();
  EXPECT_FALSE(fs::exists(*secondFolder)) << "the second copy left its private folder";
  EXPECT_EQ(second->StandardError().find("did not end"), std::string::npos)
      << second->StandardError();

  kill(Pid(), signal);
  EXPECT_EQ(Program().WaitForExit(15s), 0) << Program().StandardError();
  EXPECT_TRUE(PrivateFolders().empty());
  // The file itself may stay; only the lock on it must be gone.
  EXPECT_FALSE(IsLockedByALiveCopy(home_.Path() / ".local/share" / kProgram / "session.lock"));
}

INSTANTIATE_TEST_SUITE_P(Signals, EndSignalTest,
                         ::testing::Values(SignalCase{"Terminate", SIGTERM},
                                           SignalCase{"Interrupt", SIGINT},
                                           SignalCase{"HangUp", SIGHUP}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(EndingTest, TheFoldersOfKilledCopiesGoAtTheNextStart) {
  Start(Environment());
  auto killed = StartAnother();
  const auto killedFolder = FolderOf(killed->Pid());
  ASSERT_TRUE(killedFolder.has_value());
  killed->Kill();
  // The killed process holds its locks until it is really gone, so the next copy must not start
  // earlier.
  ASSERT_TRUE(WaitUntil([&] { return killed->HasExited(); }, 10s));
  ASSERT_TRUE(fs::exists(*killedFolder)) << "a killed copy cannot remove its folder";
  // A folder without our lock is no copy's of ours, and stays.
  const fs::path stranger = Temporary() / (std::string(kProgram) + "-abcdef");
  // It has the right prefix but no copy.lock, so it tests that the name alone does not get a
  // folder removed.
  fs::create_directories(stranger);

  auto next = StartAnother();
  // There is no waiting here: the folder must be gone by the time the next copy shows its window.
  EXPECT_FALSE(fs::exists(*killedFolder)) << "the killed copy's folder was not removed";
  EXPECT_TRUE(FolderOf(Pid()).has_value()) << "the running copy's folder was removed";
  EXPECT_TRUE(FolderOf(next->Pid()).has_value());
  EXPECT_TRUE(fs::exists(stranger));
}

enum class Before { NoFolders, FoldersOpenToAll };

struct ModeCase {
  const char* name;
  Before before;
};

class FolderModeTest : public EndingTest, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(FolderModeTest, TheSessionsFilesAreTheUsersAlone) {
  const fs::path data = home_.Path() / ".local/share" / kProgram;
  const fs::path cache = home_.Path() / ".cache" / kProgram;
  if (GetParam().before == Before::FoldersOpenToAll) {
    for (const auto& folder : {data, cache}) {
      fs::create_directories(folder);
      // Sets mode 0755 exactly, whatever the umask, so the program has to tighten folders that
      // already exist.
      fs::permissions(folder, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                  fs::perms::others_read | fs::perms::others_exec);
    }
  }
  // The script stores its item before it sends "stored", so that signal means the item was set.
  site_.Handle("/obm/", [](const TestSite::Request&) {
    TestSite::Response response;
    response.body = "<p>Exchange</p><script>localStorage.setItem('seen', 'yes');" +
                    PageSignals::Send("stored") + "</script>";
    // Max-Age, here one day, makes the cookie persistent; a cookie without a lifetime need not
    // reach the disk.
    response.headers.emplace_back("Set-Cookie", "login=trader-7; Max-Age=86400; Path=/");
    return response;
  });
  Start(Environment());
  // The engine has both stores: the page stored its item, and the cookie is
  // written.
  ASSERT_TRUE(PageSignals::WaitFor(site_, "stored", 1, 10s));
  // Cookies are written some time after the answer arrives, so the test waits for the stored value
  // before closing.
  ASSERT_TRUE(WaitUntil([&] { return Cookies().ValueOf("login").has_value(); }, 10s));
  windows_.Close(window_);
  ASSERT_EQ(Program().WaitForExit(15s), 0) << Program().StandardError();

  ASSERT_TRUE(fs::exists(data / "cookies.sqlite"));
  for (const auto& folder : {data, cache}) {
    // The two top folders must be exactly 0700; the entries below are only checked for group and
    // other bits.
    EXPECT_EQ(fs::status(folder).permissions() & fs::perms::all, fs::perms::owner_all) << folder;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
      // The owner's bits are masked out: 0600 and 0700 both leave none, while 0644 leaves 0044 and
      // fails.
      const auto others = fs::symlink_status(entry.path()).permissions() &
                          (fs::perms::group_all | fs::perms::others_all);
      EXPECT_EQ(others, fs::perms::none) << entry.path() << " is open to others";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Folders, FolderModeTest,
                         ::testing::Values(ModeCase{"MadeAtStart", Before::NoFolders},
                                           ModeCase{"OpenToAllBefore", Before::FoldersOpenToAll}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace testing_support
