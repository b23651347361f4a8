#pragma once
// JSON text to a document, for scene, prefab and table files. Strict JSON, as
// the general parser takes it (a leading byte-order mark is skipped, a NUL byte
// after the document ends the text, a later duplicate key replaces the earlier
// one), but read in one pass over the bytes: every stage loads a scene file.
#include <stdexcept>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace host {

// "line 3, column 14: expected ':' after an object key".
struct JsonError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Any nesting depth parses (the reader measures it); a number past the double
// range is an error, one below it reads as zero or a tiny value.
nlohmann::json ParseJson(std::string_view text);

}  // namespace host
