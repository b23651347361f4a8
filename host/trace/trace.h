#pragma once
// The trace: JSON lines of what a test wants to see from outside (loads, adverts,
// URLs, quit, game log lines, diagnostics), each with frame number and game time.
#include <cstdio>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace host {

class Trace {
 public:
  Trace() = default;
  ~Trace();
  Trace(const Trace&) = delete;
  Trace& operator=(const Trace&) = delete;

  bool Open(const std::string& path);  // false if the file cannot be written
  void Close();
  // errno of the first write that failed (a full disk), or 0.
  int error() const { return error_; }
  // Keep records in memory as well (tests read them back).
  void SetRecord(bool on) { record_ = on; }
  const std::vector<nlohmann::json>& records() const { return records_; }
  void ClearRecords();

  // Whether events go anywhere: callers skip building the fields when not.
  bool on() const { return file_ || record_; }
  // `fields` is an object merged after frame, time and event.
  void Event(uint64_t frame, double time, const std::string& event, const nlohmann::json& fields);
  void Event(uint64_t frame, double time, const std::string& event);

 private:
  FILE* file_ = nullptr;
  bool record_ = false;
  int error_ = 0;
  std::vector<nlohmann::json> records_;
};

}  // namespace host
