#pragma once
// The one piece of process-wide mutable state in the host: what is running.
// The game calls the free functions of host/api.h (host::Find("x")) with no
// host in hand, and a failure boundary deep in a system has none either; both
// reach the running host through this slot. A Host fills it while it lives
// and gives back what was there when it goes (hosts nest in tests). Nothing
// else in the host outlives a host, so tests have nothing to reset.
#include <functional>
#include <string>

namespace host {

class Host;

struct RunningSlot {
  Host* host = nullptr;
  // Where the failure boundary's diagnostics go; empty: stderr.
  std::function<void(const std::string&)> diagnostics;
};
RunningSlot& Running();

}  // namespace host
