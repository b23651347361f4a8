#pragma once
// Counts the allocations a test lets happen, by replacing the global operator
// new. Include it in exactly one source file of a test program.
//
// Counting needs our own operator new, which would hide AddressSanitizer's
// new/delete checks from the whole binary; the sanitizer build skips it.
#include <execinfo.h>

#include <cstdio>
#include <cstdlib>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define BRICKLING_COUNT_ALLOCS 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define BRICKLING_COUNT_ALLOCS 0
#endif
#endif
#ifndef BRICKLING_COUNT_ALLOCS
#define BRICKLING_COUNT_ALLOCS 1
#endif

namespace alloc_counter {
inline bool counting = false;
inline long count = 0;
// BRICKLING_ALLOC_WHERE=1 prints where each counted allocation came from.
inline const bool where = std::getenv("BRICKLING_ALLOC_WHERE") != nullptr;
}  // namespace alloc_counter

#if BRICKLING_COUNT_ALLOCS
// GCC takes the free() in a replaced operator delete for a mismatch.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t n) {
  if (alloc_counter::counting) {
    ++alloc_counter::count;
    if (alloc_counter::where) {
      alloc_counter::counting = false;
      void* frames[16];
      backtrace_symbols_fd(frames, backtrace(frames, 16), 2);
      std::fputs("----\n", stderr);
      alloc_counter::counting = true;
    }
  }
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop
#endif
