/* Preloaded into the window programs startup_bench runs: notes when the first
   SDL_RenderPresent returns, so the first frame is timed from the exec to the
   picture, without the teardown that follows. Writes CLOCK_MONOTONIC
   nanoseconds to the file named by BRICKLING_FIRST_PRESENT. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

typedef struct SDL_Renderer SDL_Renderer;

void SDL_RenderPresent(SDL_Renderer* r) {
  static void (*real)(SDL_Renderer*);
  static int presented;
  if (!real) {
    void* f = dlsym(RTLD_NEXT, "SDL_RenderPresent");
    if (!f) abort();
    memcpy(&real, &f, sizeof f);
  }
  real(r);
  if (presented++) return;
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  const char* name = getenv("BRICKLING_FIRST_PRESENT");
  FILE* out = name ? fopen(name, "w") : NULL;
  if (out) {
    fprintf(out, "%lld\n", (long long)t.tv_sec * 1000000000LL + t.tv_nsec);
    fclose(out);
  }
}
