// Whether this test is built with AddressSanitizer (GLIMMER_ASAN is 1 then) or with
// ThreadSanitizer (GLIMMER_TSAN is 1 then).
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#define GLIMMER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define GLIMMER_ASAN 1
#endif
#endif

#if defined(__SANITIZE_THREAD__)
#define GLIMMER_TSAN 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define GLIMMER_TSAN 1
#endif
#endif
