// Preloaded (LD_PRELOAD) into a test or benchmark: counts malloc, calloc,
// realloc, free and the aligned allocators of every library in the process
// (SDL, the GL driver, libstdc++), not only operator new. The program turns
// counting on and off through malloc_count_set (found with dlsym, so that it
// still runs, uncounted, without the preload).
#define _GNU_SOURCE
#include <execinfo.h>
#include <stdatomic.h>
#include <stddef.h>
#include <stdlib.h>
#include <unistd.h>

extern void* __libc_malloc(size_t);
extern void* __libc_calloc(size_t, size_t);
extern void* __libc_realloc(void*, size_t);
extern void __libc_free(void*);
extern void* __libc_memalign(size_t, size_t);

static atomic_int on;
static atomic_long calls;
static int where = -1;
static __thread int inside;  // backtrace allocates itself

static void Count(void) {
  if (!atomic_load_explicit(&on, memory_order_relaxed) || inside) return;
  atomic_fetch_add(&calls, 1);
  if (where < 0) where = getenv("BRICKLING_MALLOC_WHERE") != NULL;
  if (where) {
    inside = 1;
    void* frames[24];
    backtrace_symbols_fd(frames, backtrace(frames, 24), 2);
    if (write(2, "----\n", 5) < 0) inside = 0;
    inside = 0;
  }
}

void malloc_count_set(int counting) { atomic_store(&on, counting); }
long malloc_count_calls(void) { return atomic_load(&calls); }

void* malloc(size_t n) { Count(); return __libc_malloc(n); }
void* calloc(size_t a, size_t b) { Count(); return __libc_calloc(a, b); }
void* realloc(void* p, size_t n) { Count(); return __libc_realloc(p, n); }
void free(void* p) {
  if (p) Count();
  __libc_free(p);
}
void* memalign(size_t a, size_t n) { Count(); return __libc_memalign(a, n); }
void* aligned_alloc(size_t a, size_t n) { Count(); return __libc_memalign(a, n); }
int posix_memalign(void** out, size_t a, size_t n) {
  Count();
  void* p = __libc_memalign(a, n);
  if (!p) return 12;  // ENOMEM
  *out = p;
  return 0;
}
