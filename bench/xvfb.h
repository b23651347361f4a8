/*
 * Starts a virtual X server the first time Screen() is called and stops it when the process exits.
 * The constructor takes the first display number with neither socket nor lock file; name is that
 * display's address.
 */
#pragma once
// One Xvfb for a bench's whole run, on a free display, for the benchmarks that
// open a window; without Xvfb, ok() is false and they skip.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace bench {

struct Display {
  pid_t pid = -1;
  std::string name;
  Display() {
    const std::string xvfb = "/usr/bin/Xvfb";
    if (!std::filesystem::exists(xvfb)) return;
    // The process id spreads the starting point over 90 to 139, so benches run side by side seldom
    // try the same number: pid 1234 starts at 124.
    for (int n = 90 + getpid() % 50; n < 200; ++n) {
      const std::string socket = "/tmp/.X11-unix/X" + std::to_string(n);
      if (std::filesystem::exists(socket) || std::filesystem::exists("/tmp/.X" + std::to_string(n) + "-lock")) continue;
      name = ":" + std::to_string(n);
      std::vector<std::string> argv = {xvfb, name, "-screen", "0", "1280x720x24", "-nolisten", "tcp"};
      std::vector<char*> a;
      for (auto& s : argv) a.push_back(s.data());
      a.push_back(nullptr);
      posix_spawn_file_actions_t fa;
      posix_spawn_file_actions_init(&fa);
      posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
      if (posix_spawn(&pid, a[0], &fa, nullptr, a.data(), environ) != 0) pid = -1;
      posix_spawn_file_actions_destroy(&fa);
      // Waits up to about two seconds (100 x 20 ms) for the socket clients connect to.
      for (int i = 0; i < 100 && !std::filesystem::exists(socket); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      break;
    }
  }
  ~Display() {
    if (pid > 0) {
      kill(pid, SIGTERM);
      // Reaps the child so no zombie is left.
      waitpid(pid, nullptr, 0);
    }
  }
  bool ok() const { return pid > 0; }
};

inline Display& Screen() {
  static Display d;
  return d;
}

}  // namespace bench
