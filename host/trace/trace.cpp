#include "host/trace/trace.h"

#include <cerrno>

#include <nlohmann/json.hpp>

namespace host {

Trace::~Trace() { Close(); }

void Trace::ClearRecords() { records_.clear(); }

void Trace::Event(uint64_t frame, double time, const std::string& event) {
  Event(frame, time, event, nlohmann::json{});
}

bool Trace::Open(const std::string& path) {
  Close();
  file_ = std::fopen(path.c_str(), "w");
  return file_ != nullptr;
}

void Trace::Close() {
  if (file_) std::fclose(file_);
  file_ = nullptr;
}

namespace {

constexpr auto kReplace = nlohmann::json::error_handler_t::replace;

// A string as the JSON dump writes it. Printable ASCII without a quote or a
// backslash is written as it stands; anything else (escapes, UTF-8, bytes
// that are not UTF-8) goes through the dump itself.
void AppendString(std::string& out, const std::string& s) {
  for (unsigned char c : s)
    if (c < 0x20 || c > 0x7e || c == '"' || c == '\\') {
      out += nlohmann::json(s).dump(-1, ' ', false, kReplace);
      return;
    }
  out += '"';
  out += s;
  out += '"';
}

void AppendValue(std::string& out, const nlohmann::json& v) {
  if (v.is_string()) return AppendString(out, v.get_ref<const std::string&>());
  if (v.is_number_unsigned()) return void(out += std::to_string(v.get<uint64_t>()));
  if (v.is_number_integer()) return void(out += std::to_string(v.get<int64_t>()));
  if (v.is_boolean()) return void(out += v.get<bool>() ? "true" : "false");
  out += v.dump(-1, ' ', false, kReplace);
}

// The line as one ordered object {frame, time, event, fields...} dumps, built
// piece by piece: the object and its dump cost more than the rest of a frame.
std::string Line(uint64_t frame, double time, const std::string& event, const nlohmann::json& fields) {
  std::string line = "{\"frame\":" + std::to_string(frame) + ",\"time\":";
  line += nlohmann::json(time).dump();
  line += ",\"event\":";
  AppendString(line, event);
  if (fields.is_object())
    for (const auto& [k, v] : fields.items()) {
      line += ',';
      AppendString(line, k);
      line += ':';
      AppendValue(line, v);
    }
  line += '}';
  return line;
}

// The general way, for a field that takes the place of frame, time or event.
std::string MergedLine(uint64_t frame, double time, const std::string& event, const nlohmann::json& fields) {
  nlohmann::ordered_json j;
  j["frame"] = frame;
  j["time"] = time;
  j["event"] = event;
  if (fields.is_object())
    for (auto& [k, v] : fields.items()) j[k] = v;
  return j.dump(-1, ' ', false, kReplace);
}

}  // namespace

void Trace::Event(uint64_t frame, double time, const std::string& event, const nlohmann::json& fields) {
  if (!file_ && !record_) return;
  const bool merged = fields.is_object() && (fields.contains("frame") || fields.contains("time") || fields.contains("event"));
  const std::string line = merged ? MergedLine(frame, time, event, fields) : Line(frame, time, event, fields);
  if (file_) {
    if (!error_ && (std::fputs(line.c_str(), file_) < 0 || std::fputc('\n', file_) == EOF || std::fflush(file_) != 0))
      error_ = errno ? errno : EIO;
  }
  if (record_) records_.push_back(nlohmann::json::parse(line));
}

}  // namespace host
