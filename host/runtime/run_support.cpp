#include "host/runtime/run_support.h"

#include <cerrno>
#include <cstring>

#include "host/host.h"

namespace host {

std::unique_ptr<Host> MakeHost(const RunOptions& o) {
  HostConfig cfg;
  cfg.scenesDir = o.scenesDir;
  cfg.seed = o.seed;
  try {
    return std::make_unique<Host>(cfg);
  } catch (const SceneError& e) {
    std::fprintf(stderr, "brickling: %s\n", e.what());
    return nullptr;
  }
}

RunSinks::~RunSinks() {
  if (log_) std::fclose(log_);
}

bool RunSinks::Open(Host& h, const RunOptions& o) {
  if (!o.logFile.empty()) {
    log_ = std::fopen(o.logFile.c_str(), "w");
    if (!log_) {
      std::fprintf(stderr, "brickling: %s: cannot write the log\n", o.logFile.c_str());
      return false;
    }
    FILE* f = log_;
    auto failed = logFailed_;
    h.SetLogSink([f, failed](const std::string& t) {
      if (*failed) return;
      // A full disk shows only here: the run must not pass with its log lost.
      if (std::fputs(t.c_str(), f) < 0 || std::fputc('\n', f) == EOF || std::fflush(f) != 0) *failed = errno ? errno : EIO;
    });
  } else {
    h.SetLogSink([](const std::string& t) { std::printf("%s\n", t.c_str()); });
  }
  h.SetDiagSink([](const std::string& t) { std::fprintf(stderr, "brickling: %s\n", t.c_str()); });
  if (!o.traceFile.empty() && !h.trace().Open(o.traceFile)) {
    std::fprintf(stderr, "brickling: %s: cannot write the trace\n", o.traceFile.c_str());
    return false;
  }
  logName_ = o.logFile;
  traceName_ = o.traceFile;
  return true;
}

std::string RunSinks::Failure(const Host& h) const {
  if (*logFailed_) return "brickling: " + logName_ + ": cannot write the log: " + std::strerror(*logFailed_);
  if (int e = h.traceError()) return "brickling: " + traceName_ + ": cannot write the trace: " + std::strerror(e);
  return "";
}

void PrintRepeatedDiagnostics(const Host& h) {
  for (const std::string& t : h.RepeatedDiagnostics()) std::fprintf(stderr, "brickling: %s\n", t.c_str());
}

}  // namespace host
