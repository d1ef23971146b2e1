# With ZOLVAT_SANITIZE, every test and every program it starts run under
# AddressSanitizer and UndefinedBehaviorSanitizer: any report fails the test,
# through the process's exit status (LeakSanitizer's at exit) or its abort
# (UndefinedBehaviorSanitizer's halt_on_error). Third-party leaks are left
# out as sanitizer/lsan.supp says.
#
# Stacks are taken with the slow unwinder: the system libraries have no
# frame pointers, and the fast one stops at their first frame, too early to
# tell a library's allocation from ours. Ten frames name the allocator.
set(ZOLVAT_ASAN_OPTIONS "fast_unwind_on_malloc=0:malloc_context_size=10")
set(ZOLVAT_SANITIZER_ENVIRONMENT
  "ASAN_OPTIONS=${ZOLVAT_ASAN_OPTIONS}"
  "LSAN_OPTIONS=suppressions=${CMAKE_CURRENT_LIST_DIR}/lsan.supp:print_suppressions=0"
  "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")

get_property(zolvat_tests DIRECTORY PROPERTY TESTS)
set_property(TEST ${zolvat_tests} APPEND PROPERTY ENVIRONMENT ${ZOLVAT_SANITIZER_ENVIRONMENT})
# The long run measures the program's resident memory: ASan's default
# quarantine keeps 256 MB of freed blocks, which would count as growth.
if(TEST faults_long_run)
  set_property(TEST faults_long_run APPEND PROPERTY ENVIRONMENT
    "ASAN_OPTIONS=${ZOLVAT_ASAN_OPTIONS}:quarantine_size_mb=16")
endif()
