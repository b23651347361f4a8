#pragma once
// Pieces both runtimes share: the log, trace and diagnostic sinks, statistics.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "host/runtime/options.h"

namespace host {

class Host;
struct PlaytestLine;
struct PlaytestResult;
struct PlaytestHeader;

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

// Reads and parses --playtest FILE: -1 when `lines` holds its commands, else
// the exit status, its reason on stderr. A recording whose last line lacks its
// newline was cut off (a crash, a killed window): that line is dropped.
int ReadPlaytestFile(const std::string& path, std::vector<PlaytestLine>& lines);
// A recording's header wins over the command line: it replays as recorded.
void ApplyPlaytestHeader(const PlaytestHeader& hd, RunOptions& o);
// Its settings, on the host made from those options.
void ApplyPlaytestSettings(const PlaytestHeader& hd, Host& h);
// How a playtest run ends, the same in both runtimes: the exit status, and
// on stderr why it failed or what the game left unrun.
int PlaytestExit(const PlaytestResult& r, const Host& h, const RunOptions& o);

}  // namespace host
