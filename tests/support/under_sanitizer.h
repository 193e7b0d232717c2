// UNDER_SANITIZER is defined when the build runs the address sanitizer
// (g++'s and clang's ways of telling), for the tests that cannot run under
// it: resource limits, small stacks, faults the sanitizer takes over.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#define UNDER_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define UNDER_SANITIZER 1
#endif
#endif
