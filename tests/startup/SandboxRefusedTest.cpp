// Systems that refuse what the engine's web sandbox needs. Where the sandbox
// cannot start, start-up fails with an error box that says so and why, the
// window never shows and the program ends with status 1, instead of the
// engine aborting the program at its first page. Where the sandbox starts
// although user namespaces are refused (bubblewrap run as root needs none),
// the program starts and shows its pages, sandboxed as always.
//
// The refusals are the kernel's own (sandbox-refused.sh): a chroot, as a
// root made by debootstrap is entered, and a user namespace that may make
// no more of them. A refusing bwrap of ours first on PATH would prove
// nothing: the engine runs bubblewrap by its full path.
#include "KernelFeatures.h"
#include "Processes.h"
#include "ProgramFixture.h"

#include "ProgramInfo.h"
#include "platform/base/UserTexts.h"

#include <unistd.h>

#include <algorithm>

namespace testing_support {
namespace {

enum class Outcome { ErrorBox, Starts };

struct RefusalCase {
  const char* name;
  // The script's mode.
  const char* mode;
  bool chroot;
  Outcome outcome;
  // Whether the script makes a user namespace to refuse them in.
  bool makesUserNamespace = false;
};

// For the name of a failing case.
void PrintTo(const RefusalCase& refusal, std::ostream* out) { *out << refusal.name; }

class SandboxRefusedTest : public ProgramFixture,
                           public ::testing::WithParamInterface<RefusalCase> {
 protected:
  // Each case makes the refusal it plays itself.
  SandboxRefusedTest() : ProgramFixture(Tray::XEmbed, Engine::NotReached) {}

  void SetUp() override {
    if (geteuid() != 0) {
      GTEST_SKIP() << "mount namespaces and chroot need root";
    }
  }

  // The script, then its mode and the chroot's root; the program comes last.
  std::vector<std::string> Wrapper(const RefusalCase& refusal) const {
    std::vector<std::string> command = {"bash", ZOLVAT_SANDBOX_REFUSED_SCRIPT, refusal.mode};
    if (refusal.chroot) {
      command.push_back((home_.Path() / "root").string());
    }
    return command;
  }

  void ExpectTheErrorBoxAndStatusOne(const RefusalCase& refusal) {
    Run(Launch{.wrapper = Wrapper(refusal)});
    // Captioned as the window and the program's other boxes are; what
    // fails, why, and bubblewrap's own words.
    ExpectErrorBoxThenStatusOne(
        kCaption, refusal.name,
        {platform::texts::kSandboxCannotStart, platform::texts::kNoUserNamespaces, "bwrap: "});
  }

  // The pages were shown sandboxed: the sandbox is never turned off.
  void ExpectEveryWebProcessInBubblewrap() const {
    const auto below = DescendantsOf(Pid());
    int webProcesses = 0;
    for (const auto& process : below) {
      if (process.name != "WebKitWebProces") {
        continue;
      }
      ++webProcesses;
      EXPECT_TRUE(std::any_of(below.begin(), below.end(),
                              [&](const ProcessEntry& parent) {
                                return parent.pid == process.parent && parent.name == "bwrap";
                              }))
          << "web process " << process.pid << " runs outside bubblewrap";
    }
    EXPECT_GT(webProcesses, 0) << "no web process";
  }

  void ExpectBothPagesAndStatusZero(const RefusalCase& refusal) {
    TestSite site;
    ExchangePages::ServeOn(site);
    Start({}, Wrapper(refusal));
    EXPECT_TRUE(WaitUntil([&] { return ExchangePages::ShownCount(site, "home") == 1; }, 10s))
        << Program().StandardError();
    EXPECT_TRUE(WaitUntil([&] { return ExchangePages::ShownCount(site, "news") == 1; }, 10s))
        << Program().StandardError();
    ExpectEveryWebProcessInBubblewrap();
    windows_.Close(window_);
    EXPECT_EQ(Program().WaitForExit(5s), 0) << Program().StandardError();
  }
};

TEST_P(SandboxRefusedTest, TheProgramStartsWhereTheSandboxCanAndElseSaysWhyItCannot) {
  const RefusalCase& refusal = GetParam();
  if (const auto refused = UserNamespacesRefused();
      refusal.makesUserNamespace && refused.has_value()) {
    GTEST_SKIP() << "The case is played in a user namespace, and " << *refused;
  }
  if (const auto refused = PrivateMountsRefused(); refusal.chroot && refused.has_value()) {
    GTEST_SKIP() << "The case is played in a chroot of its own, and " << *refused;
  }
  if (refusal.outcome == Outcome::ErrorBox) {
    ExpectTheErrorBoxAndStatusOne(refusal);
  } else {
    ExpectBothPagesAndStatusZero(refusal);
  }
}

INSTANTIATE_TEST_SUITE_P(Refusals, SandboxRefusedTest,
                         ::testing::Values(
                             // Bubblewrap, run as root, cannot make "/" a slave mount there.
                             RefusalCase{"PlainChroot", "plain-chroot", true, Outcome::ErrorBox},
                             // Root's bubblewrap needs no user namespace where "/" is a mount.
                             RefusalCase{"MountedChroot", "mounted-chroot", true, Outcome::Starts},
                             RefusalCase{"NoUserNamespaces", "no-user-namespaces", false,
                                         Outcome::Starts, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace testing_support
