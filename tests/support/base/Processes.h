#pragma once

#include <optional>
#include <string>
#include <vector>

namespace testing_support {

// A process as /proc tells of it.
struct ProcessEntry {
  int pid = 0;
  int parent = 0;
  int group = 0;
  // The kernel keeps 15 characters of the name: "WebKitWebProces".
  std::string name;
};

// Every process whose chain of parents leads to pid, parents before children.
std::vector<ProcessEntry> DescendantsOf(int pid);

// Every process of the process group that is alive: not a zombie.
std::vector<ProcessEntry> LiveProcessesInGroup(int group);

// Whether the process still exists and is not a zombie left for its parent.
bool IsAlive(int pid);

// The process's resident memory (VmRSS) in KiB, its own only: children
// count apart. Nothing when the process is gone.
std::optional<long> ResidentKiB(int pid);

}  // namespace testing_support
