// Loaded into each program the benchmark starts (LD_PRELOAD), this tells when
// its main function is reached: the time from exec to here is what loading
// and linking its libraries cost, before any of its own code runs. It writes
// the time on CLOCK_MONOTONIC, the clock measure.py reads, to standard error.
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

using Main = int (*)(int, char**, char**);
using StartMain = int (*)(Main, int, char**, void (*)(), void (*)(), void (*)(), void*);

Main programMain = nullptr;

int ReportAndRunMain(int argc, char** argv, char** environment) {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  std::fprintf(stderr, "zolvat-bench-main-probe: main reached at %lld.%09ld\n",
               static_cast<long long>(now.tv_sec), now.tv_nsec);
  return programMain(argc, argv, environment);
}

}  // namespace

// The C library's start calls this before main; the probe's copy is found
// first, as preloaded libraries are, and hands over to the real one.
extern "C" int __libc_start_main(Main main, int argc, char** argv, void (*init)(), void (*fini)(),
                                 void (*rtldFini)(), void* stackEnd) {
  // The engine's processes are started from this one: they are not measured,
  // and their sandbox could not load the probe anyway.
  unsetenv("LD_PRELOAD");
  auto* next = reinterpret_cast<StartMain>(dlsym(RTLD_NEXT, "__libc_start_main"));
  if (next == nullptr) {
    std::fprintf(stderr, "zolvat-bench-main-probe: no __libc_start_main to hand over to\n");
    std::abort();
  }
  programMain = main;
  return next(ReportAndRunMain, argc, argv, init, fini, rtldFini, stackEnd);
}
