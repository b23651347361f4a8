#include "host/scene/json_text.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace host {

namespace {

using nlohmann::json;

// The token [s, e) as a double. Past the range either way it reads as what
// strtod makes of it: infinity when too large (refused by the caller), a tiny
// value or zero when too small.
bool ReadDouble(const char* s, const char* e, double& d) {
#if defined(__cpp_lib_to_chars)
  const auto r = std::from_chars(s, e, d);
  if (r.ec != std::errc::result_out_of_range) return r.ec == std::errc() && r.ptr == e;
#endif
  // Libraries without a floating-point from_chars (the browser build's) come here for every number.
  const std::string token(s, e);
  char* end = nullptr;
  d = std::strtod(token.c_str(), &end);
  return end == token.c_str() + token.size();
}

class Parser {
 public:
  explicit Parser(std::string_view text) : begin_(text.data()), p_(text.data()), end_(text.data() + text.size()) {}

  json Document() {
    if (end_ - p_ >= 3 && std::string_view(p_, 3) == "\xEF\xBB\xBF") p_ += 3;
    json root;
    // Open arrays and objects, innermost last. Each is an element of the one
    // before it, which takes no new element while it is open, so the pointers
    // stay good.
    std::vector<json*> open;
    json* slot = &root;
    for (;;) {
      Space();
      if (!Value(*slot, open)) {
        slot = &Open(open.back());
        continue;
      }
      // A value is complete: close what ends here, or take the next slot.
      slot = nullptr;
      while (!open.empty() && !slot) {
        Space();
        json& top = *open.back();
        const char close = top.is_object() ? '}' : ']';
        if (p_ < end_ && *p_ == ',') {
          ++p_;
          slot = &Next(top);
        } else if (p_ < end_ && *p_ == close) {
          ++p_;
          open.pop_back();
        } else {
          Fail(top.is_object() ? "expected ',' or '}' in an object" : "expected ',' or ']' in an array");
        }
      }
      if (!slot) break;
    }
    Space();
    // A NUL byte ends the text, as in the general parser: a file with a
    // zero-filled tail after a whole document still reads.
    if (p_ != end_ && *p_ != '\0') Fail("unexpected text after the document");
    return root;
  }

 private:
  [[noreturn]] void Fail(const std::string& what) const {
    size_t line = 1, column = 1;
    for (const char* c = begin_; c < p_; ++c) {
      if (*c == '\n') {
        ++line;
        column = 1;
      } else {
        ++column;
      }
    }
    throw JsonError("line " + std::to_string(line) + ", column " + std::to_string(column) + ": " + what);
  }

  void Space() {
    while (p_ < end_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t')) ++p_;
  }

  bool Literal(std::string_view word) {
    if (static_cast<size_t>(end_ - p_) < word.size() || std::string_view(p_, word.size()) != word) return false;
    p_ += word.size();
    return true;
  }

  // Reads one value into `out`. An array or object with members is left open
  // (pushed on `open`, false returned) for the caller to fill.
  bool Value(json& out, std::vector<json*>& open) {
    if (p_ == end_) Fail("expected a value, found the end of the text");
    switch (*p_) {
      case '{':
        ++p_;
        out = json::object();
        Space();
        if (p_ < end_ && *p_ == '}') {
          ++p_;
          return true;
        }
        open.push_back(&out);
        return false;
      case '[':
        ++p_;
        out = json::array();
        Space();
        if (p_ < end_ && *p_ == ']') {
          ++p_;
          return true;
        }
        open.push_back(&out);
        return false;
      case '"':
        out = String();
        return true;
      case 't':
        if (!Literal("true")) Fail("expected a value");
        out = true;
        return true;
      case 'f':
        if (!Literal("false")) Fail("expected a value");
        out = false;
        return true;
      case 'n':
        if (!Literal("null")) Fail("expected a value");
        out = nullptr;
        return true;
      default:
        out = Number();
        return true;
    }
  }

  // The first slot of a container Value left open.
  json& Open(json* c) { return c->is_object() ? Member(*c) : c->emplace_back(); }
  // The slot after a ','.
  json& Next(json& c) {
    if (!c.is_object()) return c.emplace_back();
    Space();
    return Member(c);
  }
  // "key": and the slot of its value.
  json& Member(json& obj) {
    if (p_ == end_ || *p_ != '"') Fail("expected a string as an object key");
    std::string key = String();
    Space();
    if (p_ == end_ || *p_ != ':') Fail("expected ':' after an object key");
    ++p_;
    json& slot = obj[std::move(key)];
    slot = nullptr;  // a repeated key takes the later value
    return slot;
  }

  static int Hex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  }
  unsigned Hex4() {
    if (end_ - p_ < 4) Fail("\\u needs four hex digits");
    unsigned v = 0;
    for (int i = 0; i < 4; ++i) {
      const int d = Hex(p_[i]);
      if (d < 0) Fail("\\u needs four hex digits");
      v = v * 16 + static_cast<unsigned>(d);
    }
    p_ += 4;
    return v;
  }
  static void Utf8(std::string& s, unsigned cp) {
    if (cp < 0x80) {
      s += static_cast<char>(cp);
    } else if (cp < 0x800) {
      s += static_cast<char>(0xC0 | (cp >> 6));
      s += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      s += static_cast<char>(0xE0 | (cp >> 12));
      s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      s += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      s += static_cast<char>(0xF0 | (cp >> 18));
      s += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      s += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }
  // Length of the well-formed UTF-8 sequence at p_ (lead byte 0x80 or above), or 0.
  size_t Utf8Length() const {
    const auto b = [&](ptrdiff_t i) { return p_ + i < end_ ? static_cast<unsigned char>(p_[i]) : 0u; };
    const auto in = [](unsigned v, unsigned lo, unsigned hi) { return v >= lo && v <= hi; };
    const unsigned c = b(0);
    if (in(c, 0xC2, 0xDF)) return in(b(1), 0x80, 0xBF) ? 2 : 0;
    if (in(c, 0xE0, 0xEF)) {
      const unsigned lo = c == 0xE0 ? 0xA0 : 0x80, hi = c == 0xED ? 0x9F : 0xBF;
      return in(b(1), lo, hi) && in(b(2), 0x80, 0xBF) ? 3 : 0;
    }
    if (in(c, 0xF0, 0xF4)) {
      const unsigned lo = c == 0xF0 ? 0x90 : 0x80, hi = c == 0xF4 ? 0x8F : 0xBF;
      return in(b(1), lo, hi) && in(b(2), 0x80, 0xBF) && in(b(3), 0x80, 0xBF) ? 4 : 0;
    }
    return 0;
  }

  // p_ is at the opening quote.
  std::string String() {
    ++p_;
    std::string s;
    for (;;) {
      const char* run = p_;
      while (p_ < end_ && *p_ != '"' && *p_ != '\\' && static_cast<unsigned char>(*p_) >= 0x20 &&
             static_cast<unsigned char>(*p_) < 0x80)
        ++p_;
      s.append(run, static_cast<size_t>(p_ - run));
      if (p_ == end_) Fail("a string without its closing quote");
      const unsigned char c = static_cast<unsigned char>(*p_);
      if (c == '"') {
        ++p_;
        return s;
      }
      if (c < 0x20) Fail("a control character in a string (write it as an escape)");
      if (c >= 0x80) {
        const size_t n = Utf8Length();
        if (!n) Fail("a string that is not well-formed UTF-8");
        s.append(p_, n);
        p_ += n;
        continue;
      }
      // A backslash.
      if (++p_ == end_) Fail("a string without its closing quote");
      const char e = *p_++;
      switch (e) {
        case '"': s += '"'; break;
        case '\\': s += '\\'; break;
        case '/': s += '/'; break;
        case 'b': s += '\b'; break;
        case 'f': s += '\f'; break;
        case 'n': s += '\n'; break;
        case 'r': s += '\r'; break;
        case 't': s += '\t'; break;
        case 'u': {
          unsigned cp = Hex4();
          if (cp >= 0xDC00 && cp <= 0xDFFF) Fail("a low surrogate \\u escape without a high one before it");
          if (cp >= 0xD800 && cp <= 0xDBFF) {
            if (end_ - p_ < 2 || p_[0] != '\\' || p_[1] != 'u') Fail("a high surrogate \\u escape without a low one after it");
            p_ += 2;
            const unsigned lo = Hex4();
            if (lo < 0xDC00 || lo > 0xDFFF) Fail("a high surrogate \\u escape without a low one after it");
            cp = 0x10000 + ((cp - 0xD800) << 10) + (lo - 0xDC00);
          }
          Utf8(s, cp);
          break;
        }
        default:
          --p_;
          Fail("an unknown escape in a string");
      }
    }
  }

  bool Digit() const { return p_ < end_ && *p_ >= '0' && *p_ <= '9'; }

  json Number() {
    const char* start = p_;
    if (p_ < end_ && *p_ == '-') ++p_;
    if (!Digit()) Fail("expected a value");
    if (*p_ == '0') {
      ++p_;
    } else {
      while (Digit()) ++p_;
    }
    bool whole = true;
    if (p_ < end_ && *p_ == '.') {
      whole = false;
      ++p_;
      if (!Digit()) Fail("expected a digit after the decimal point");
      while (Digit()) ++p_;
    }
    if (p_ < end_ && (*p_ == 'e' || *p_ == 'E')) {
      whole = false;
      ++p_;
      if (p_ < end_ && (*p_ == '+' || *p_ == '-')) ++p_;
      if (!Digit()) Fail("expected a digit in the exponent");
      while (Digit()) ++p_;
    }
    // Whole numbers keep their integer type while they fit: a non-negative
    // one is unsigned, a negative one signed; a wider one becomes a double.
    if (whole) {
      if (*start == '-') {
        std::int64_t v;
        if (auto r = std::from_chars(start, p_, v); r.ec == std::errc() && r.ptr == p_) return v;
      } else {
        std::uint64_t v;
        if (auto r = std::from_chars(start, p_, v); r.ec == std::errc() && r.ptr == p_) return v;
      }
    }
    double d;
    if (!ReadDouble(start, p_, d)) Fail("a number that does not read");
    if (!std::isfinite(d)) {
      const std::string token(start, p_);
      p_ = start;
      Fail("a number too large for a double: " + token);
    }
    return d;
  }

  const char* begin_;
  const char* p_;
  const char* end_;
};

}  // namespace

json ParseJson(std::string_view text) { return Parser(text).Document(); }

}  // namespace host
