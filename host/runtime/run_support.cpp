/*
 * Handles what surrounds a run: reading the playtest, making the host, directing its output and
 * turning the result into an exit status. The order matters: ReadPlaytestFile and
 * ApplyPlaytestHeader come before MakeHost, which reads the options a header may change, and
 * ApplyPlaytestSettings needs the finished host. RunSinks owns the log file during the run, and
 * Failure tells afterwards whether log or trace lines were lost.
 */
#include "host/runtime/run_support.h"

#include <cerrno>
#include <cstring>

#include "host/core/quote.h"
#include "host/host.h"
#include "host/runtime/kept_settings.h"
#include "host/playtest/playtest.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace host {

std::unique_ptr<Host> MakeHost(const RunOptions& o) {
  HostConfig cfg;
  cfg.scenesDir = o.scenesDir;
  cfg.seed = o.seed;
  try {
    auto h = std::make_unique<Host>(cfg);
    h->platform().SetScreenSize({static_cast<float>(o.width), static_cast<float>(o.height)});
    h->SetMuted(o.mute);
    if (!o.parentalGate) h->SetSetting("parental-gate", "off");
    // The kept values go in ahead of `help` and `lang` below, which gives the command line the
    // last word on both.
    for (const auto& [key, value] : o.kept) h->SetSetting(key, value);
    if (!o.keptFile.empty())
      h->SetKeptSettings(o.kept, [file = o.keptFile](const std::map<std::string, std::string, std::less<>>& kept) {
        if (!WriteKeptSettings(file, kept)) std::fprintf(stderr, "brickling: %s: cannot keep the settings\n", file.c_str());
      });
    if (o.helpOn) h->SetAddOns(o.addOns);
    else h->SetSetting("help", "off");
    if (!o.lang.empty()) h->SetSetting("lang", o.lang);
    return h;
  } catch (const SceneError& e) {
    std::fprintf(stderr, "brickling: %s\n", EscapeControls(e.what()).c_str());
    return nullptr;
  }
}

RunSinks::~RunSinks() {
  // The host's log sink writes through this same FILE*, so the host must log nothing once the
  // sinks are gone.
  if (log_) std::fclose(log_);
}

bool RunSinks::Open(Host& h, const RunOptions& o) {
  if (!o.logFile.empty()) {
    log_ = std::fopen(o.logFile.c_str(), "w");
    if (!log_) {
      std::fprintf(stderr, "brickling: %s: cannot write the log\n", EscapeControls(o.logFile).c_str());
      return false;
    }
    FILE* f = log_;
    // The closure shares this cell with Failure, so both see the same error without the sink
    // pointing back at this object.
    auto failed = logFailed_;
    h.SetLogSink([f, failed](const std::string& t) {
      // The first failure sticks and later lines are dropped. A write that fails without setting
      // errno is stored as EIO, because 0 means that nothing failed.
      if (*failed) return;
      // A full disk shows only here: the run must not pass with its log lost.
      if (std::fputs(t.c_str(), f) < 0 || std::fputc('\n', f) == EOF || std::fflush(f) != 0) *failed = errno ? errno : EIO;
    });
  } else {
    h.SetLogSink([](const std::string& t) { std::printf("%s\n", t.c_str()); });
  }
  h.SetDiagSink([](const std::string& t) { std::fprintf(stderr, "brickling: %s\n", t.c_str()); });
  if (!o.traceFile.empty() && !h.trace().Open(o.traceFile)) {
    std::fprintf(stderr, "brickling: %s: cannot write the trace\n", EscapeControls(o.traceFile).c_str());
    return false;
  }
  logName_ = o.logFile;
  traceName_ = o.traceFile;
  return true;
}

std::string ChooseLanguage(const RunOptions& o, const std::vector<std::string>& preferred) {
  std::vector<std::string> wanted = preferred;
  // --lang replaces the list instead of heading it: when its sounds are missing the answer is "",
  // and no preferred language is tried.
  if (!o.lang.empty()) wanted = {o.lang};
  // Names that do not start with a two-letter code, such as "C" or "deu", are passed over and the
  // next one is tried.
  for (const std::string& w : wanted) {
    // "pt_BR.UTF-8" and "pt-BR" both mean Portuguese; the sounds go by two letters.
    if (w.size() < 2 || !std::isalpha(static_cast<unsigned char>(w[0])) ||
        !std::isalpha(static_cast<unsigned char>(w[1])) || (w.size() > 2 && std::isalpha(static_cast<unsigned char>(w[2]))))
      continue;
    std::string code{static_cast<char>(std::tolower(static_cast<unsigned char>(w[0]))),
                     static_cast<char>(std::tolower(static_cast<unsigned char>(w[1])))};
    // English ends the search: "en_US" before "de_DE" gives "" even where German sounds exist.
    if (code == "en") return "";
    std::error_code ec;
    if (std::filesystem::is_directory(o.mediaDir + "/sounds/lang/" + code, ec)) return code;
  }
  return "";
}

std::string RunSinks::Failure(const Host& h) const {
  // The log is asked first, so a run that lost both names only the log.
  if (*logFailed_) return "brickling: " + EscapeControls(logName_) + ": cannot write the log: " + std::strerror(*logFailed_);
  if (int e = h.traceError()) return "brickling: " + EscapeControls(traceName_) + ": cannot write the trace: " + std::strerror(e);
  return "";
}

void PrintRepeatedDiagnostics(const Host& h) {
  for (const std::string& t : h.RepeatedDiagnostics()) std::fprintf(stderr, "brickling: %s\n", t.c_str());
}

int ReadPlaytestFile(const std::string& path, std::vector<PlaytestLine>& lines) {
  const std::string file = EscapeControls(path);
  // A folder opens as a stream that reads nothing: it would pass as an empty script.
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) {
    std::fprintf(stderr, "brickling: %s: a folder, not a playtest\n", file.c_str());
    return 2;
  }
  std::ifstream in(path);
  std::stringstream ss;
  if (in) ss << in.rdbuf();  // an empty file inserts nothing, which is not a read error
  if (!in.is_open() || in.bad()) {
    std::fprintf(stderr, "brickling: %s: cannot read the playtest\n", file.c_str());
    return 2;
  }
  std::string text = ss.str();
  if (!text.empty() && text.back() != '\n') {
    const size_t cut = text.rfind('\n');
    const std::string whole = cut == std::string::npos ? std::string() : text.substr(0, cut + 1);
    std::vector<PlaytestLine> head;
    std::string e;
    // The whole lines are parsed on their own to see whether they open with `recording`. Any other
    // script that merely lacks its final newline keeps its last line.
    if (ParsePlaytest(whole, head, e) && !head.empty() && head[0].words[0] == "recording") {
      const long n = std::count(whole.begin(), whole.end(), '\n') + 1;
      std::fprintf(stderr, "%s:%ld: the recording is cut off here; it replays up to the line before\n", file.c_str(), n);
      text = whole;
    }
  }
  std::string err;
  if (!ParsePlaytest(text, lines, err)) {
    // The parser says "line N: reason"; the file goes in front as FILE:N: reason.
    const std::string where = err.rfind("line ", 0) == 0 ? err.substr(5) : err;
    std::fprintf(stderr, "%s:%s\n", file.c_str(), EscapeControls(where).c_str());
    return 1;
  }
  if (lines.empty()) {
    std::fprintf(stderr, "%s: the playtest has no commands\n", file.c_str());
    return 1;
  }
  // RunHeadless returns any value from 0 up as its exit status, so success has to be negative.
  return -1;
}

void ApplyPlaytestHeader(const PlaytestHeader& hd, RunOptions& o) {
  // A field the header leaves out keeps its value from the command line. Changes made after
  // MakeHost would miss the host's seed, screen size and mute state.
  if (hd.seed) o.seed = *hd.seed;
  if (hd.width) o.width = *hd.width;
  if (hd.height) o.height = *hd.height;
  if (hd.lang) o.lang = *hd.lang;
  if (hd.mute) o.mute = *hd.mute;
}

void ApplyPlaytestSettings(const PlaytestHeader& hd, Host& h) {
  for (const auto& [key, value] : hd.settings) h.SetSetting(key, value);
}

int PlaytestExit(const PlaytestResult& r, const Host& h, const RunOptions& o) {
  if (!r.passed) {
    std::fprintf(stderr, "%s\n", EscapeControls(r.message).c_str());
    return 1;
  }
  // A playtest whose checks all passed can still fail here, but only under --fail-on-diag.
  if (o.failOnDiag && h.diagCount() > 0) {
    std::fprintf(stderr, "%s: %llu host diagnostic(s) during the run\n", EscapeControls(o.playtest).c_str(),
                 static_cast<unsigned long long>(h.diagCount()));
    return 1;
  }
  // A game that quits early is reported without failing the run: the status stays 0.
  if (r.quit && r.linesLeft > 0)
    std::fprintf(stderr, "%s: the game quit; %d line(s) left unrun\n", EscapeControls(o.playtest).c_str(),
                 r.linesLeft);
  return 0;
}

}  // namespace host
