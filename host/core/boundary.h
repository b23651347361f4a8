#pragma once
// The failure boundary: a callback that needs something missing ends there with
// one diagnostic line, and the frame goes on.
#include <exception>
#include <functional>
#include <string>
#include <string_view>

#include "host/core/types.h"

namespace host {

// Where diagnostics go; the running host installs its sink. Default: stderr.
void SetDiagSink(std::function<void(const std::string&)> sink);
void Diag(const std::string& text);

template <class F>
bool Guard(std::string_view where, F&& f) {
  try {
    f();
    return true;
  } catch (const HostError& e) {
    Diag(std::string(where) + ": " + e.what());
  } catch (const std::exception& e) {
    Diag(std::string(where) + ": unexpected error: " + e.what());
  }
  return false;
}

}  // namespace host
