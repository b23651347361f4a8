#pragma once
// The failure boundary: a callback that needs something missing ends there with
// one diagnostic line, and the frame goes on.
#include <exception>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>

#include "host/core/types.h"

namespace host {

// Where diagnostics go (the running slot's, see running.h): a Host installs
// its own; a test without a host may set one. Default: stderr.
void SetDiagSink(std::function<void(const std::string&)> sink);
void Diag(const std::string& text);

// `where` names the callback for the diagnostic: a string, or a callable that
// makes one (so the hot paths build no string unless something fails).
template <class Where, class F>
bool Guard(Where&& where, F&& f) {
  auto name = [&]() -> std::string {
    if constexpr (std::is_invocable_v<Where>) return where();
    else return std::string(where);
  };
  try {
    f();
    return true;
  } catch (const HostError& e) {
    Diag(name() + ": " + e.what());
  } catch (const std::exception& e) {
    Diag(name() + ": unexpected error: " + e.what());
  }
  return false;
}

}  // namespace host
