#pragma once
// Pieces both runtimes share: the log, trace and diagnostic sinks, statistics.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "host/runtime/options.h"

namespace host {

class Host;

// The host for a run, on the build table of --scenes; null (and the reason on
// stderr) when the table cannot be read.
std::unique_ptr<Host> MakeHost(const RunOptions& o);

class RunSinks {
 public:
  ~RunSinks();
  // Opens --log and --trace and points the host's sinks at them; false on error.
  bool Open(Host& h, const RunOptions& o);
  // One line naming the log or trace that could not be written, or "".
  std::string Failure(const Host& h) const;

 private:
  FILE* log_ = nullptr;
  std::shared_ptr<int> logFailed_ = std::make_shared<int>(0);  // errno of the first failed write
  std::string logName_, traceName_;
};

// The spoken praise's language: --lang, else the first of `preferred` (locale
// names such as "de_DE.UTF-8" or "pt-BR") that the built sounds have in
// SOUNDS/lang/CODE/; "" (English) when none is.
std::string ChooseLanguage(const RunOptions& o, const std::vector<std::string>& preferred);
// The diagnostics that came more than once, with their counts, on stderr.
void PrintRepeatedDiagnostics(const Host& h);

class FrameHistogram;
// The frame-time percentiles and peak memory, on stderr.
void PrintStats(const FrameHistogram& frames);

}  // namespace host
