// Whether the tests run in the sanitizer build. The cases that run the code
// under resource limits (file size, address space, stack) skip themselves
// there: the sanitizers' runtime reserves and writes far more than the
// programs do, so a limit would fault the runtime, not the code under test.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#define TESTS_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TESTS_UNDER_ASAN 1
#endif
#endif

#if defined(TESTS_UNDER_ASAN)
constexpr bool SANITIZER_BUILD = true;
#else
constexpr bool SANITIZER_BUILD = false;
#endif

constexpr char SKIPPED_UNDER_SANITIZERS[] =
    "runs under a resource limit, which the sanitizers' runtime does not take";
