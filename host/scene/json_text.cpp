#include "host/scene/json_text.h"

#include <cstddef>
#include <iterator>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace host {

namespace {

using nlohmann::json;

// A byte iterator that tells how far the parser has read, so that a fault the
// handler finds (a value nested too deep) can name its line and column too.
struct Cursor {
  using iterator_category = std::forward_iterator_tag;
  using value_type = char;
  using difference_type = std::ptrdiff_t;
  using pointer = const char*;
  using reference = const char&;
  const char* p = nullptr;
  const char** read = nullptr;  // where the parser has got to

  reference operator*() const { return *p; }
  Cursor& operator++() {
    *read = ++p;
    return *this;
  }
  Cursor operator++(int) {
    Cursor before = *this;
    ++*this;
    return before;
  }
  friend bool operator==(const Cursor& a, const Cursor& b) { return a.p == b.p; }
};

// "line L, column C" of the byte before `at` (the last one read).
std::string Place(std::string_view text, size_t at) {
  size_t line = 1, lineStart = 0;
  for (size_t i = 0; i < at && i < text.size(); ++i)
    if (text[i] == '\n') ++line, lineStart = i + 1;
  const size_t column = at > lineStart ? at - lineStart : 1;
  return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

// Builds the document as the parser reads it. Open arrays and objects are
// kept innermost last; each is an element of the one before, which takes no
// new element while it is open, so the pointers stay good.
class Builder : public nlohmann::json_sax<json> {
 public:
  Builder(std::string_view text, const char* const& read) : text_(text), read_(read) {}

  json root;
  std::string error;  // "line L, column C: what", once refused

  bool null() override { return Put(nullptr); }
  bool boolean(bool v) override { return Put(v); }
  bool number_integer(number_integer_t v) override { return Put(v); }
  bool number_unsigned(number_unsigned_t v) override { return Put(v); }
  bool number_float(number_float_t v, const string_t&) override { return Put(v); }
  bool string(string_t& v) override { return Put(std::move(v)); }
  bool binary(binary_t&) override { return Refuse("binary values are not JSON"); }
  bool start_object(std::size_t) override { return Open(json::value_t::object); }
  bool key(string_t& k) override {
    key_ = &(*open_.back())[k];
    return true;
  }
  bool end_object() override { return Close(); }
  bool start_array(std::size_t) override { return Open(json::value_t::array); }
  bool end_array() override { return Close(); }
  bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& e) override {
    // The library's text without its "[json.exception...] parse error at line
    // L, column C: " lead: the place is given once, in the same form as ours.
    std::string what = e.what();
    if (size_t end = what.find("] "); end != std::string::npos) what.erase(0, end + 2);
    if (what.rfind("parse error", 0) == 0)
      if (size_t colon = what.find(": "); colon != std::string::npos) what.erase(0, colon + 2);
    error = Place(text_, position) + ": " + what;
    return false;
  }

 private:
  template <class V>
  bool Put(V&& v) {
    Slot() = json(std::forward<V>(v));
    return true;
  }
  json& Slot() {
    if (open_.empty()) return root;
    json& top = *open_.back();
    if (top.is_object()) return *key_;
    top.push_back(nullptr);
    return top.back();
  }
  bool Open(json::value_t type) {
    if (open_.size() >= kMaxJsonDepth)
      return Refuse("values nested deeper than " + std::to_string(kMaxJsonDepth) + " levels");
    json& slot = Slot();
    slot = json(type);
    open_.push_back(&slot);
    return true;
  }
  bool Close() {
    open_.pop_back();
    return true;
  }
  bool Refuse(const std::string& what) {
    error = Place(text_, static_cast<size_t>(read_ - text_.data())) + ": " + what;
    return false;
  }

  std::string_view text_;
  const char* const& read_;
  std::vector<json*> open_;
  json* key_ = nullptr;
};

}  // namespace

json ParseJson(std::string_view text) {
  const char* read = text.data();
  Builder b(text, read);
  const Cursor first{text.data(), &read}, last{text.data() + text.size(), &read};
  if (!json::sax_parse(first, last, &b) || !b.error.empty())
    throw JsonError(b.error.empty() ? Place(text, text.size()) + ": not JSON" : b.error);
  return std::move(b.root);
}

}  // namespace host
