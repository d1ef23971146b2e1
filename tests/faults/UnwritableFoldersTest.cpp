// The program's session folders cannot be written: it starts and browses all
// the same, with a session in memory, and says so once.
#include "KernelFeatures.h"
#include "ProgramFixture.h"

#include <fstream>
#include <iostream>

namespace testing_support {
namespace {

// How a folder is kept from the program. Root ignores permission bits, and
// the tests run as root on CI; a read-only mount stops root too. The mount is
// made in a mount namespace of the program's own, inside a user namespace
// that maps the user to itself, so it needs no privilege and is gone with
// the program.
enum class Block { None, ReadOnly, TakenByAFile };

struct FolderCase {
  const char* name;
  Block data;
  Block cache;
};

constexpr const char* kNotKept = "will not be kept";
constexpr const char* kProgramFolder = "zolvat-x-change";

int CountOf(const std::string& text, const std::string& part) {
  int count = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++count;
  }
  return count;
}

std::string LineWith(const std::string& text, const std::string& part) {
  const auto at = text.find(part);
  if (at == std::string::npos) {
    return "";
  }
  const auto start = text.rfind('\n', at);
  const auto begin = start == std::string::npos ? 0 : start + 1;
  return text.substr(begin, text.find('\n', at) - begin);
}

class UnwritableFoldersTest : public ProgramFixture,
                              public ::testing::WithParamInterface<FolderCase> {
 protected:
  // Makes the XDG base folder and blocks it as asked.
  std::string BaseFolder(const std::string& name, Block block) {
    const auto base = home_.Path() / name;
    std::filesystem::create_directories(base);
    if (block == Block::ReadOnly) {
      readOnly_.push_back(base.string());
    } else if (block == Block::TakenByAFile) {
      std::ofstream(base / kProgramFolder) << "not a folder\n";
    }
    return base.string();
  }

  // The command that mounts the read-only folders, then runs the program.
  std::vector<std::string> Wrapper() const {
    if (readOnly_.empty()) {
      return {};
    }
    // The folders come first, the program last (the fixture adds it).
    std::vector<std::string> command = {
        "unshare",
        "--user",
        "--map-current-user",
        "--mount",
        "sh",
        "-c",
        "while [ $# -gt 1 ]; do mount --bind \"$1\" \"$1\" && "
        "mount -o remount,bind,ro \"$1\" || exit 97; shift; done; exec \"$1\"",
        "sh"};
    command.insert(command.end(), readOnly_.begin(), readOnly_.end());
    return command;
  }

  std::vector<std::string> readOnly_;
};

TEST_P(UnwritableFoldersTest, TheProgramBrowsesAndSaysOnceThatTheSessionIsNotKept) {
  const FolderCase& folders = GetParam();
  const bool mounts = folders.data == Block::ReadOnly || folders.cache == Block::ReadOnly;
  if (const auto refused = UserNamespacesRefused(); mounts && refused.has_value()) {
    GTEST_SKIP() << "The read-only mount is made in a user namespace, and " << *refused;
  }
  TestSite site;
  ExchangePages::ServeOn(site);
  const std::map<std::string, std::string> environment = {
      {"XDG_DATA_HOME", BaseFolder("data", folders.data)},
      {"XDG_CACHE_HOME", BaseFolder("cache", folders.cache)}};
  Start(environment, Wrapper());
  EXPECT_TRUE(WaitUntil([&] { return ExchangePages::ShownCount(site, "home") == 1; }, 10s));
  EXPECT_TRUE(WaitUntil([&] { return ExchangePages::ShownCount(site, "news") == 1; }, 10s));
  Click(Picture::Home);
  EXPECT_TRUE(WaitUntil([&] { return ExchangePages::ShownCount(site, "home") == 2; }, 10s))
      << "Home did not load the exchange page";
  EXPECT_TRUE(ShowsOnlyItsWindow());

  windows_.Close(window_);
  EXPECT_EQ(Program().WaitForExit(5s), 0) << Program().StandardError();
  const std::string errors = Program().StandardError();
  std::cout << folders.name << ": said " << CountOf(errors, kNotKept)
            << " time(s) on standard error: " << LineWith(errors, kNotKept) << "\n";
  EXPECT_EQ(CountOf(errors, kNotKept), 1) << errors;
}

INSTANTIATE_TEST_SUITE_P(
    Folders, UnwritableFoldersTest,
    ::testing::Values(FolderCase{"DataReadOnly", Block::ReadOnly, Block::None},
                      FolderCase{"CacheReadOnly", Block::None, Block::ReadOnly},
                      FolderCase{"BothReadOnly", Block::ReadOnly, Block::ReadOnly},
                      FolderCase{"BothTakenByFiles", Block::TakenByAFile, Block::TakenByAFile}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace testing_support
