// A page that holds far more than its web process's memory limit keeps the
// user's state while the engine gives memory back, again and again: the
// same document goes on, live, with what the user typed into it, and
// neither pane asks for its page again. The engine's own log says when it
// found its web processes over the limit and gave memory back.
#include "EngineLog.h"
#include "ProgramFixture.h"

#include <map>
#include <set>

namespace testing_support {
namespace {

using namespace std::chrono_literals;

constexpr const char* kState = "/obm/state";
// What the engine logs when a web process's memory is over half its limit,
// and each time it gives memory back then (every half minute).
constexpr const char* kOverTheLimit = "Memory usage policy changed: Unrestricted -> Strict";
constexpr const char* kGivenBack = "Memory pressure relief";
// Two reliefs in each of the two panes' web processes.
constexpr int kReliefs = 4;
// About a hundred bytes each: far above the web process's limit.
constexpr int kLiveObjects = 1200000;

// Holds kLiveObjects objects for as long as it lives and rewrites a board
// 20 times a second, as an exchange's page does; once a second it tells the
// site its document's id, its tick and what its field holds.
std::string HeavyPage(const std::string& pane) {
  return R"(<!DOCTYPE html><title>Heavy</title><input id="field"><div id="board"></div><script>
const doc = Math.random().toString(36).slice(2);
const kept = [];
for (let i = 0; i < )" +
         std::to_string(kLiveObjects) + R"(; i++) kept.push({ id: i, name: 'item ' + i });
let tick = 0;
setInterval(() => {
  tick++;
  let rows = '';
  for (let i = 0; i < 40; i++) rows += '<p>' + (tick * 40 + i) + ' ' + kept[i * 1000].name + '</p>';
  document.getElementById('board').innerHTML = rows;
}, 50);
setInterval(() => {
  fetch(')" +
         std::string(kState) + R"(?pane=)" + pane +
         R"(&doc=' + doc + '&tick=' + tick + '&kept=' + kept.length +
        '&typed=' + encodeURIComponent(document.getElementById('field').value),
        { cache: 'no-store' });
}, 1000);
</script>)";
}

using Report = std::map<std::string, std::string>;

class MemoryPressureTest : public ProgramFixture {
 protected:
  void SetUp() override {
    site_.Page(ExchangePages::kHome, HeavyPage("main"));
    site_.Page(ExchangePages::kNews, HeavyPage("lower"));
    site_.Handle(kState, [](const TestSite::Request&) {
      TestSite::Response response;
      response.status = 204;
      return response;
    });
    Launch launch;
    launch.environment = {{EngineLog::kChannels, "MemoryPressure"}};
    launch.wrapper = log_.Wrapper();
    Start(launch);
  }

  std::vector<Report> StatesOf(const std::string& pane) const {
    std::vector<Report> states;
    for (const auto& request : site_.Requests()) {
      if (request.path == kState) {
        Report report = request.Fields();
        if (report["pane"] == pane) {
          states.push_back(report);
        }
      }
    }
    return states;
  }

  std::string LatestOf(const std::string& pane, const std::string& field) const {
    const auto states = StatesOf(pane);
    return states.empty() ? "" : states.back().at(field);
  }

  EngineLog log_;
  TestSite site_;
};

TEST_F(MemoryPressureTest, APageFarAboveItsLimitKeepsItsDocumentAndWhatTheUserTyped) {
  ASSERT_TRUE(WaitWhileRunning(
      [&] { return LatestOf("main", "kept") == std::to_string(kLiveObjects); }, 60s))
      << "the main pane's page did not come up";
  const auto [fieldX, fieldY] = At(20, kMainPaneTop + 10);
  input_.Click(fieldX, fieldY);
  input_.Key("k");
  ASSERT_TRUE(WaitWhileRunning([&] { return LatestOf("main", "typed") == "k"; }, 20s))
      << "the main pane's field took no text";

  // The engine checks a web process's memory every half minute.
  EXPECT_TRUE(WaitWhileRunning(
      [&] { return log_.Count(kOverTheLimit) >= 2 && log_.Count(kGivenBack) >= kReliefs; }, 150s))
      << "the engine found " << log_.Count(kOverTheLimit) << " web processes over the limit and "
      << "gave memory back " << log_.Count(kGivenBack) << " times";

  EXPECT_EQ(site_.CountOf(ExchangePages::kHome), 1) << "the main pane loaded its page again";
  EXPECT_EQ(site_.CountOf(ExchangePages::kNews), 1) << "the lower pane loaded its page again";
  for (const std::string pane : {"main", "lower"}) {
    // A state told after the engine gave memory back: the page lives on.
    const std::size_t seen = StatesOf(pane).size();
    ASSERT_TRUE(WaitWhileRunning([&] { return StatesOf(pane).size() > seen; }, 10s))
        << pane << " pane's page stopped telling its state";
    const auto states = StatesOf(pane);
    std::set<std::string> documents;
    for (const auto& state : states) {
      documents.insert(state.at("doc"));
    }
    EXPECT_EQ(documents.size(), 1u) << pane << " pane ran another copy of its page";
    EXPECT_GT(std::stoi(states.back().at("tick")), std::stoi(states.front().at("tick")))
        << pane << " pane's page stopped";
    EXPECT_EQ(states.back().at("kept"), std::to_string(kLiveObjects));
  }
  EXPECT_EQ(LatestOf("main", "typed"), "k") << "the main pane's field lost its text";
}

}  // namespace
}  // namespace testing_support
