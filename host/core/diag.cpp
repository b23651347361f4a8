// The diagnostics channel: one sink for the whole process, stderr until a host
// installs its own.
#include <cstdio>

#include "host/core/boundary.h"

namespace host {

namespace {
std::function<void(const std::string&)>& DiagSink() {
  static std::function<void(const std::string&)> sink;
  return sink;
}
}  // namespace

void SetDiagSink(std::function<void(const std::string&)> sink) { DiagSink() = std::move(sink); }

void Diag(const std::string& text) {
  if (DiagSink())
    DiagSink()(text);
  else
    std::fprintf(stderr, "brickling: %s\n", text.c_str());
}

}  // namespace host
