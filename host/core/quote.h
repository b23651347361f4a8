#pragma once
// Names read from files end up in error lines on a terminal: a newline would
// split the line and an escape sequence would drive the terminal. These keep
// every error line one line of plain text.
#include <cstdio>
#include <string>
#include <string_view>

namespace host {

// `s` with control characters written as \n, \t, \r or \xNN.
inline std::string EscapeControls(std::string_view s) {
  std::string r;
  r.reserve(s.size());
  for (char c : s) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '\n') r += "\\n";
    else if (c == '\t') r += "\\t";
    else if (c == '\r') r += "\\r";
    else if (u < 0x20 || u == 0x7f) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02x", u);
      r += buf;
    } else r += c;
  }
  return r;
}

// A name in double quotes, with quotes, backslashes and controls escaped.
inline std::string Quote(std::string_view s) {
  std::string r = "\"";
  for (char c : s) {
    if (c == '"' || c == '\\') r += '\\';
    r += c;
  }
  return EscapeControls(r) + "\"";
}

}  // namespace host
