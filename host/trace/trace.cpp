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

void Trace::Event(uint64_t frame, double time, const std::string& event, const nlohmann::json& fields) {
  if (!file_ && !record_) return;
  nlohmann::ordered_json j;
  j["frame"] = frame;
  j["time"] = time;
  j["event"] = event;
  if (fields.is_object())
    for (auto& [k, v] : fields.items()) j[k] = v;
  if (file_) {
    std::string line = j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    if (!error_ && (std::fputs(line.c_str(), file_) < 0 || std::fputc('\n', file_) == EOF || std::fflush(file_) != 0))
      error_ = errno ? errno : EIO;
  }
  if (record_) records_.push_back(nlohmann::json::parse(j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)));
}

}  // namespace host
