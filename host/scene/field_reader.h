#pragma once
// The checked reads every scene-file reader shares: one error form
// ("FILE: /json/path: message", controls escaped, so always one line) and
// the typed reads of values that report the path on a mismatch.
#include <cctype>
#include <cfloat>
#include <climits>
#include <cmath>
#include <initializer_list>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "host/core/quote.h"
#include "host/core/types.h"

namespace host {

// A place in the document, spelled out only when an error names it: each
// level points at its parent, which outlives it on the reader's stack.
class JsonPath {
 public:
  JsonPath() = default;  // the document itself
  JsonPath(const JsonPath& parent, std::string_view key) : parent_(&parent), key_(key) {}
  JsonPath(const JsonPath& parent, size_t index) : parent_(&parent), index_(index), isIndex_(true) {}

  std::string str() const {
    if (!parent_) return "";
    std::string s = parent_->str() + '/';
    return isIndex_ ? s + std::to_string(index_) : s.append(key_);
  }

 private:
  const JsonPath* parent_ = nullptr;
  std::string_view key_;
  size_t index_ = 0;
  bool isIndex_ = false;
};

class FieldReader {
 public:
  using json = nlohmann::json;
  explicit FieldReader(std::string file) : file_(std::move(file)) {}
  const std::string& file() const { return file_; }

  [[noreturn]] void Fail(const std::string& path, const std::string& msg) const {
    throw SceneError(file_ + ": " + EscapeControls(path.empty() ? "/" : path) + ": " + EscapeControls(msg));
  }
  [[noreturn]] void Fail(const JsonPath& path, const std::string& msg) const { Fail(path.str(), msg); }

  void CheckKeys(const json& j, const JsonPath& path, std::initializer_list<std::string_view> allowed) const {
    if (!j.is_object()) Fail(path, "expected an object");
    for (auto& [k, v] : Members(j)) {
      bool ok = false;
      for (std::string_view a : allowed) ok = ok || k == a;
      if (!ok) Fail(JsonPath(path, k), "unknown key " + Quote(k));
    }
  }

  // The members of an object (checked as one): items() would make two strings
  // for every member it passes.
  static const json::object_t& Members(const json& j) { return j.get_ref<const json::object_t&>(); }

  // Member `key` of an object (checked by CheckKeys), or null. A scan of its
  // few members: find() would first make a std::string of the key.
  static const json* At(const json& j, std::string_view key) {
    for (const auto& [k, v] : Members(j))
      if (k == key) return &v;
    return nullptr;
  }

  float Num(const json& j, const JsonPath& path) const {
    if (!j.is_number()) Fail(path, "expected a number");
    double v = j.get<double>();
    // Past the float range the value would turn into infinity on the way in.
    if (!std::isfinite(v) || std::fabs(v) > FLT_MAX) Fail(path, "expected a finite number");
    return static_cast<float>(v);
  }
  int Int(const json& j, const JsonPath& path) const {
    if (!j.is_number_integer()) Fail(path, "expected an integer");
    // get<int> would wrap a wider value silently (a count of 2^32 + 5 reads as 5).
    if (j.is_number_unsigned() ? j.get<uint64_t>() > static_cast<uint64_t>(INT_MAX)
                               : (j.get<int64_t>() < INT_MIN || j.get<int64_t>() > INT_MAX))
      Fail(path, "expected an integer from " + std::to_string(INT_MIN) + " to " + std::to_string(INT_MAX));
    return j.get<int>();
  }
  // Pictures and sounds are looked up by name in the built media folders; a
  // path would reach outside them.
  std::string AssetName(const json& j, const JsonPath& path) const {
    std::string s = Str(j, path);
    if (s.find('/') != std::string::npos || s.find('\\') != std::string::npos || s.find("..") != std::string::npos)
      Fail(path, "expected a name, not a path: " + Quote(s));
    return s;
  }
  bool Bool(const json& j, const JsonPath& path) const {
    if (!j.is_boolean()) Fail(path, "expected true or false");
    return j.get<bool>();
  }
  std::string Str(const json& j, const JsonPath& path) const {
    if (!j.is_string()) Fail(path, "expected a string");
    return j.get<std::string>();
  }
  Vec3 V3(const json& j, const JsonPath& path, float defZ) const {
    if (!j.is_array() || j.size() < 2 || j.size() > 3) Fail(path, "expected [x, y] or [x, y, z]");
    return {Num(j[0], JsonPath(path, "0")), Num(j[1], JsonPath(path, "1")), j.size() == 3 ? Num(j[2], JsonPath(path, "2")) : defZ};
  }
  Vec2 V2(const json& j, const JsonPath& path) const {
    if (!j.is_array() || j.size() != 2) Fail(path, "expected [w, h]");
    return {Num(j[0], JsonPath(path, "0")), Num(j[1], JsonPath(path, "1"))};
  }
  Color Col(const json& j, const JsonPath& path) const {
    if (j.is_string()) {
      std::string s = j.get<std::string>();
      if (s.size() != 7 || s[0] != '#') Fail(path, "expected \"#rrggbb\" or [r, g, b, a]");
      // Six hex digits exactly: a number parser alone would take "#12345z" or "#-1-1-1".
      for (size_t i = 1; i < s.size(); ++i)
        if (!std::isxdigit(static_cast<unsigned char>(s[i]))) Fail(path, "bad colour " + Quote(s));
      auto hex = [&](int i) { return std::stoi(s.substr(static_cast<size_t>(i), 2), nullptr, 16) / 255.0f; };
      return {hex(1), hex(3), hex(5), 1};
    }
    if (!j.is_array() || j.size() < 3 || j.size() > 4) Fail(path, "expected [r, g, b] or [r, g, b, a]");
    return {Num(j[0], JsonPath(path, "0")), Num(j[1], JsonPath(path, "1")), Num(j[2], JsonPath(path, "2")),
            j.size() == 4 ? Num(j[3], JsonPath(path, "3")) : 1.0f};
  }

 protected:
  std::string file_;
};

}  // namespace host
