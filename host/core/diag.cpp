// The diagnostics channel and the running slot it lives in.
#include <cstdio>

#include "host/core/boundary.h"
#include "host/core/running.h"

namespace host {

RunningSlot& Running() {
  static RunningSlot slot;
  return slot;
}

void SetDiagSink(std::function<void(const std::string&)> sink) { Running().diagnostics = std::move(sink); }

void Diag(const std::string& text) {
  if (const auto& sink = Running().diagnostics)
    sink(text);
  else
    std::fprintf(stderr, "brickling: %s\n", text.c_str());
}

}  // namespace host
