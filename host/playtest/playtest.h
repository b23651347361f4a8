#pragma once
// The playtest language: one command a line, driving a runtime (headless, or
// the window) like a player. World coordinates in scene units, times in game seconds.
//
//   start N | wait S | frames N | tap NAME | press NAME | press X Y
//   drag NAME [S] | drag X Y [S] | hold S | release | back | key NAME
//   until-log "TEXT" [S] | until-scene N [S] | until-visible NAME [S]
//   expect-log "TEXT" | expect-scene N | expect-pos NAME X Y [TOL]
//   expect-alpha NAME OP V | screenshot FILE
//
// A recording (--record) is a playtest too. Its header configures the run and
// comes before its first other line; its frames and events replay a session
// exactly. Screen points are drawable pixels, origin bottom-left.
//
//   recording V | seed N | size WxH | lang CODE | setting KEY VALUE | mute on|off
//   step DT [N]      N frames (default 1) of exactly DT seconds
//   down SX SY ["NAME"]  the pointer goes down at a screen point, before the
//                        next frame; with NAME, checks what lies under it
//                        ("" for nothing)
//   move SX SY | up | key-back | key-down NAME | close   queued likewise, no frame runs
//   size WxH         later in the file: the screen took that size
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/core/types.h"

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

// Where a playtest's pointer and keys go: the host's pointer in the headless
// runtime, the window's own input path (as if from the mouse) in the window.
class PlaytestInput {
 public:
  virtual ~PlaytestInput() = default;
  virtual void Press(Vec2 screen) = 0;
  virtual void MoveTo(Vec2 screen) = 0;
  virtual void Release() = 0;
  virtual void Back() = 0;
  // The screen took a new size in pixels (a recording's later `size`).
  virtual void Resize(Vec2 size) = 0;
};

// The run's settings a recording's header gives, in command-line terms.
struct PlaytestHeader {
  std::optional<uint64_t> seed;
  std::optional<int> width, height;
  std::optional<std::string> lang;
  std::optional<bool> mute;
  std::vector<std::pair<std::string, std::string>> settings;
  bool recording = false;
};
// The header of checked lines (header commands before any other).
PlaytestHeader ReadPlaytestHeader(const std::vector<PlaytestLine>& lines);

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
  // The runtime's own frame: one frame of exactly `dt` seconds when given,
  // else of the runtime's own frame time; false once the run has ended.
  // A runtime that sets this paces its frames itself, so waits count game
  // time rather than frames of the nominal time step.
  void SetFrame(std::function<bool(std::optional<float> dt)> frame) { frame_ = std::move(frame); }
  // Where pointer actions go; null: the host's pointer. Outlives the run.
  void SetInput(PlaytestInput* in) { input_ = in; }
  // The build index to load first: the script's leading `start N`, else `fallback`.
  static int InitialScene(const std::vector<PlaytestLine>& lines, int fallback);
  // The first malformed line as "FILE:LINE: reason", or "". Run checks first
  // too; a runtime calls this before loading the script's first scene.
  std::string Check(const std::vector<PlaytestLine>& lines) const;
  PlaytestResult Run(const std::vector<PlaytestLine>& lines);

 private:
  friend struct PlaytestRun;  // the command handlers (playtest.cpp)
  void Logged(const std::string& text);
  // Whether `text` came since the last match; a match moves the mark past it.
  bool LogSince(const std::string& text);
  bool Step(std::optional<float> dt = std::nullopt);  // one frame; false once QuitApp has ended the run
  PlaytestInput& input();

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
  std::function<bool(std::optional<float>)> frame_;
  PlaytestInput* input_ = nullptr;
  std::unique_ptr<PlaytestInput> own_;  // the host's pointer, when no input was set
};

}  // namespace host
