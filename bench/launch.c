/* Runs a command for startup_bench and reports its peak memory and time.
   A child's maximum resident set includes what the process that exec'ed it
   held just before: spawned straight from the bench, every figure would
   carry the bench's own memory. Forked from this small program instead, the
   child starts from almost nothing, as under /usr/bin/time.
   Usage: launch REPORT PROGRAM [ARGS...]; writes "PEAK_KIB ELAPSED_NS
   START_NS" to REPORT (START_NS: CLOCK_MONOTONIC just before the fork) and
   exits with the command's status (128 + signal if killed). */
#define _GNU_SOURCE
#include <stdio.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static long long Now(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (long long)t.tv_sec * 1000000000LL + t.tv_nsec;
}

int main(int argc, char** argv) {
  if (argc < 3) {
    fprintf(stderr, "usage: launch REPORT PROGRAM [ARGS...]\n");
    return 125;
  }
  const long long t0 = Now();
  const pid_t pid = fork();
  if (pid < 0) return 126;
  if (pid == 0) {
    execv(argv[2], argv + 2);
    _exit(127);
  }
  int st = 0;
  struct rusage ru;
  if (wait4(pid, &st, 0, &ru) != pid) return 126;
  const long long ns = Now() - t0;
  FILE* f = fopen(argv[1], "w");
  if (!f || fprintf(f, "%ld %lld %lld\n", ru.ru_maxrss, ns, t0) < 0 || fclose(f) != 0) return 126;
  return WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
}
