#pragma once
// The playtest language: one command a line, driving the headless runtime like
// a player. World coordinates in scene units, times in game seconds.
//
//   start N | wait S | frames N | tap NAME | press NAME | press X Y
//   drag NAME [S] | drag X Y [S] | hold S | release | back | key NAME
//   until-log "TEXT" [S] | until-scene N [S] | until-visible NAME [S]
//   expect-log "TEXT" | expect-scene N | expect-pos NAME X Y [TOL]
//   expect-alpha NAME OP V | screenshot FILE
#include <functional>
#include <string>
#include <vector>

namespace host {

class Host;
struct PlaytestRun;

struct PlaytestLine {
  int number = 0;  // 1-based line in the file
  std::vector<std::string> words;  // quoted words keep their spaces, without quotes
};

struct PlaytestResult {
  bool passed = false;
  std::string message;  // "FILE:LINE: reason" on failure
  int linesRun = 0;
  int linesLeft = 0;    // after QuitApp ended the run early
  bool quit = false;
};

// Parses a whole script; a malformed line is reported with its number.
bool ParsePlaytest(const std::string& text, std::vector<PlaytestLine>& out, std::string& error);

class Playtest {
 public:
  // Watches the host's game log from here on (and takes the lines it kept).
  Playtest(Host& host, std::string file, float dt);
  ~Playtest();
  Playtest(const Playtest&) = delete;
  Playtest& operator=(const Playtest&) = delete;
  // Writes a PNG of the current view; returns an error text or "".
  void SetScreenshot(std::function<std::string(const std::string&)> shot) { shot_ = std::move(shot); }
  // Told the wall-clock milliseconds of every frame (for --stats).
  void SetFrameTimer(std::function<void(double)> timer) { timer_ = std::move(timer); }
  // The build index to load first: the script's leading `start N`, else `fallback`.
  static int InitialScene(const std::vector<PlaytestLine>& lines, int fallback);
  // The first malformed line as "FILE:LINE: reason", or "". Run checks first
  // too; a runtime calls this before loading the script's first scene.
  std::string Check(const std::vector<PlaytestLine>& lines) const;
  PlaytestResult Run(const std::vector<PlaytestLine>& lines);

 private:
  friend struct PlaytestRun;  // the command handlers (playtest.cpp)
  bool Step();  // one frame; false once QuitApp has ended the run
  void Logged(const std::string& text);
  // Whether `text` came since the last match; a match moves the mark past it.
  bool LogSince(const std::string& text);

  Host& h_;  // the runtime that owns the host runs the playtest inside its life
  std::string file_;
  float dt_;
  // The log lines since the last match that a check may still ask for: once
  // Run knows the script, only the texts its log commands name, and a line
  // repeated in a row is one entry with a count. A run of any length keeps
  // what its checks need, not the whole log.
  struct LogRun {
    std::string text;
    size_t count;
  };
  std::vector<LogRun> log_;
  std::vector<std::string> asked_;  // the texts the script's log commands name
  bool knowsScript_ = false;
  std::function<std::string(const std::string&)> shot_;
  std::function<void(double)> timer_;
};

}  // namespace host
