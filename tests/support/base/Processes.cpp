/*
 * Takes process facts out of the text files under /proc. ReadStat parses one process's stat line,
 * AllProcesses gathers those into a list, and the tree and group searches filter that list.
 * Nothing is locked while reading, so a process may end midway and is then left out.
 */
#include "Processes.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace testing_support {

namespace {

struct Stat {
  ProcessEntry entry;
  char state = 0;
};

std::optional<Stat> ReadStat(const std::filesystem::path& folder) {
  std::ifstream file(folder / "stat");
  std::string line;
  if (!std::getline(file, line)) {
    return std::nullopt;  // Gone between the listing and the read.
  }
  // The name may hold spaces and brackets; it runs to the last ')'.
  const auto open = line.find('('), close = line.rfind(')');
  // substr throws when its start lies past the end, so a line cut short after the bracket is
  // turned away here.
  if (open == std::string::npos || close == std::string::npos || close + 2 > line.size()) {
    return std::nullopt;
  }
  Stat stat;
  // Skips ") ". For "42 (a b) S 1 42", open is 3 and close is 7, so the rest starts at index 9
  // with the state S.
  std::istringstream rest(line.substr(close + 2));
  rest >> stat.state >> stat.entry.parent >> stat.entry.group;
  stat.entry.pid = std::stoi(line.substr(0, open));
  stat.entry.name = line.substr(open + 1, close - open - 1);
  return stat;
}

std::vector<Stat> AllProcesses() {
  std::vector<Stat> all;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string name = entry.path().filename();
    if (name.find_first_not_of("0123456789") != std::string::npos) {
      continue;
    }
    if (const auto stat = ReadStat(entry.path())) {
      all.push_back(*stat);
    }
  }
  return all;
}

}  // namespace

std::vector<ProcessEntry> DescendantsOf(int pid) {
  const auto all = AllProcesses();
  std::vector<ProcessEntry> found;
  std::vector<int> parents{pid};
  // Goes by index because push_back may move the vector's storage; each child found is later
  // searched for as a parent itself.
  for (std::size_t i = 0; i < parents.size(); ++i) {
    for (const auto& [process, state] : all) {
      if (process.parent == parents[i]) {
        found.push_back(process);
        parents.push_back(process.pid);
      }
    }
  }
  return found;
}

std::vector<ProcessEntry> LiveProcessesInGroup(int group) {
  std::vector<ProcessEntry> found;
  for (const auto& [process, state] : AllProcesses()) {
    if (process.group == group && state != 'Z' && state != 'X') {
      found.push_back(process);
    }
  }
  return found;
}

bool IsAlive(int pid) {
  const auto stat = ReadStat("/proc/" + std::to_string(pid));
  return stat.has_value() && stat->state != 'Z' && stat->state != 'X';
}

std::optional<long> ResidentKiB(int pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string key;
  while (status >> key) {
    if (key == "VmRSS:") {
      long kib = 0;
      status >> kib;
      return kib;
    }
    // Drops the rest of the line, so that the next word read is a label and not a value.
    status.ignore(4096, '\n');
  }
  // A zombie has no VmRSS line either, so it also ends here.
  return std::nullopt;
}

}  // namespace testing_support
