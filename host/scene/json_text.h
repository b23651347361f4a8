#pragma once
// JSON text to a document, for scene, prefab and table files: nlohmann's own
// parser (a leading byte-order mark is skipped, a NUL byte after the document
// ends the text, a later duplicate key replaces the earlier one), read through
// its event interface so that nesting is bounded as the text is read.
#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace host {

// "line 3, column 14: expected ':' after an object key".
struct JsonError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Deeper than any scene needs, and shallow enough that a copy or a recursive
// read of the document stays on the stack.
inline constexpr size_t kMaxJsonDepth = 256;

// A value nested deeper than kMaxJsonDepth is an error, as is a number past
// the double range; one below it reads as zero or a tiny value.
nlohmann::json ParseJson(std::string_view text);

}  // namespace host
