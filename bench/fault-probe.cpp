// What a page fault costs on this machine now: a fresh shared mapping of the
// size of a pane's frame, filled and read, the way the engine's web process
// paints each frame into fresh shared memory and the program's process reads
// it. Prints the median of several tries in microseconds. The cost moves
// with the machine's load and the hypervisor's, so the benchmark takes it at
// each run.
#include <sys/mman.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr std::size_t kBytes = 400 * 1024;
constexpr int kTries = 7;

double OneTryMicroseconds() {
  const auto start = std::chrono::steady_clock::now();
  void* mapping = mmap(nullptr, kBytes, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  if (mapping == MAP_FAILED) {
    std::perror("fault-probe: mmap");
    std::exit(1);
  }
  std::memset(mapping, 1, kBytes);
  const auto* bytes = static_cast<const volatile unsigned char*>(mapping);
  unsigned sum = 0;
  for (std::size_t i = 0; i < kBytes; i += 64) {
    sum += bytes[i];
  }
  munmap(mapping, kBytes);
  const auto end = std::chrono::steady_clock::now();
  if (sum == 0) {
    std::fputs("fault-probe: the mapping read back empty\n", stderr);
    std::exit(1);
  }
  return std::chrono::duration<double, std::micro>(end - start).count();
}

}  // namespace

int main() {
  std::vector<double> tries;
  for (int i = 0; i < kTries; ++i) {
    tries.push_back(OneTryMicroseconds());
  }
  std::sort(tries.begin(), tries.end());
  std::printf("%.1f\n", tries[tries.size() / 2]);
  return 0;
}
