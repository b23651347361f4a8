// Preloaded (LD_PRELOAD) into a test or benchmark: counts malloc, calloc,
// realloc, free and the aligned allocators of every library in the process
// (SDL, the GL driver, libstdc++), not only operator new, made on the thread
// that turned counting on. The program turns counting on and off through
// malloc_count_set (found with dlsym, so that it still runs, uncounted,
// without the preload).
#define _GNU_SOURCE
#include <dlfcn.h>
#include <execinfo.h>
#include <pthread.h>
#include <stdatomic.h>
#include <stddef.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

extern void* __libc_malloc(size_t);
extern void* __libc_calloc(size_t, size_t);
extern void* __libc_realloc(void*, size_t);
extern void __libc_free(void*);
extern void* __libc_memalign(size_t, size_t);

static atomic_int on;
static pthread_t owner;
static long calls, driverCalls;
static long where = -1;  // BRICKLING_MALLOC_WHERE=N: the stacks of the first N counted calls outside the driver
static __thread int inside;  // backtrace and dladdr may allocate themselves

// Whether a caller is the GL driver or the X client libraries under it: the
// cost of a present that a bare window pays too. The last few libraries are
// remembered, so that most calls need no lookup.
static const char* const kDriver[] = {"swrast_dri", "libGLX", "libGL.", "libglapi", "libX11", "libxcb", "libLLVM",
                                      "libxshmfence", "libdrm", "libEGL", "libgallium"};
static struct {
  void* base;
  int driver;
} seen[16];
static int seenCount;

static int IsDriver(void* caller) {
  Dl_info info;
  if (!dladdr(caller, &info) || !info.dli_fname) return 0;
  for (int i = 0; i < seenCount; ++i)
    if (seen[i].base == info.dli_fbase) return seen[i].driver;
  int d = 0;
  for (size_t i = 0; i < sizeof kDriver / sizeof kDriver[0]; ++i) d |= strstr(info.dli_fname, kDriver[i]) != NULL;
  if (seenCount < 16) seen[seenCount++] = (typeof(seen[0])){info.dli_fbase, d};
  return d;
}

// Whether a caller is the C++ library (operator new, called for whoever
// called it).
static int IsCxxLibrary(void* caller) {
  static void* base;
  Dl_info info;
  if (base) return dladdr(caller, &info) && info.dli_fbase == base;
  if (!dladdr(caller, &info) || !info.dli_fname || !strstr(info.dli_fname, "libstdc++")) return 0;
  base = info.dli_fbase;
  return 1;
}

// operator new is the driver's when the first caller past the C++ library
// is (the GL driver's shader compiler allocates so).
static int IsDriverThroughNew(void* caller) {
  if (!IsCxxLibrary(caller)) return IsDriver(caller);
  void* frames[12];
  const int n = backtrace(frames, 12);
  int cxx = 0;
  for (int i = 0; i < n; ++i) {
    if (IsCxxLibrary(frames[i]))
      cxx = 1;
    else if (cxx)
      return IsDriver(frames[i]);
  }
  return 0;
}

static void Count(void* caller) {
  if (!atomic_load_explicit(&on, memory_order_relaxed) || inside || !pthread_equal(pthread_self(), owner)) return;
  inside = 1;
  ++calls;
  const int driver = IsDriverThroughNew(caller);
  driverCalls += driver;
  if (where < 0) {
    const char* n = getenv("BRICKLING_MALLOC_WHERE");
    where = n ? atol(n) : 0;
  }
  if (where > 0 && !driver) {
    --where;
    void* frames[24];
    backtrace_symbols_fd(frames, backtrace(frames, 24), 2);
    if (write(2, "----\n", 5) < 0) where = 0;
  }
  inside = 0;
}

void malloc_count_set(int counting) {
  owner = pthread_self();
  atomic_store(&on, counting);
}
long malloc_count_calls(void) { return calls; }
long malloc_count_driver_calls(void) { return driverCalls; }

#define CALLER __builtin_return_address(0)
void* malloc(size_t n) {
  Count(CALLER);
  return __libc_malloc(n);
}
void* calloc(size_t a, size_t b) {
  Count(CALLER);
  return __libc_calloc(a, b);
}
void* realloc(void* p, size_t n) {
  Count(CALLER);
  return __libc_realloc(p, n);
}
void free(void* p) {
  if (p) Count(CALLER);
  __libc_free(p);
}
void* memalign(size_t a, size_t n) {
  Count(CALLER);
  return __libc_memalign(a, n);
}
void* aligned_alloc(size_t a, size_t n) {
  Count(CALLER);
  return __libc_memalign(a, n);
}
int posix_memalign(void** out, size_t a, size_t n) {
  Count(CALLER);
  void* p = __libc_memalign(a, n);
  if (!p) return 12;  // ENOMEM
  *out = p;
  return 0;
}
