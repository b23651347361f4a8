#pragma once
// The command line of `brickling`, shared by the headless and window runtimes.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace host {

struct RunOptions {
  bool headless = false;
  bool help = false;      // --help, -h: the usage on standard output, nothing run
  std::string playtest;   // --playtest FILE
  int start = 0;          // --start N
  int fps = 60;           // --fps N (headless frame rate; given, the window's pace)
  bool fpsGiven = false;  // --fps was on the command line
  uint64_t seed = 1;      // --seed N
  std::string logFile;    // --log FILE: the game's Log lines
  std::string traceFile;  // --trace FILE: JSON lines
  std::string recordFile;  // --record FILE: the window's session as a playtest that replays it
  bool stats = false;     // --stats: frame-time percentiles and peak memory on exit
  bool failOnDiag = false;  // --fail-on-diag: a playtest fails on any host diagnostic
  long frames = -1;       // --frames N: run length (headless without a playtest, or the window)
  std::string scenesDir;  // --scenes DIR
  std::string mediaDir;   // --media DIR: built pictures and sounds
  std::string fontFile;   // --font FILE
  bool mute = false;       // --mute: all sound silenced (M in the window toggles it)
  bool parentalGate = true;  // --no-parental-gate: links leave the game at once
  std::string lang;       // --lang CODE: the spoken praise's language
  bool helpOn = true;     // --no-help: no add-ons, and the game's help stays off
  std::vector<std::string> addOns;  // prefabs added to every scene (the app names them)
  std::string settingsFile;  // --settings FILE: where the grown-ups' settings are kept
  std::string keptFile;      // the file in use (host/runtime/kept_settings.h); "" for none
  std::map<std::string, std::string, std::less<>> kept;  // what it held
  int width = 1280;       // --size WxH: the headless screen, the window's first size
  int height = 720;
};

// Parses argv; on a usage error returns false with a message.
bool ParseOptions(int argc, char** argv, RunOptions& o, std::string& error);
const char* Usage();

class Host;
// Writes a PNG of the current view; "" or an error text.
using ScreenshotFn = std::string (*)(Host& h, const std::string& file, const std::string& mediaDir,
                                     const std::string& fontFile);

// A playtest's screenshot lines go to `shot`; without one they fail, saying so.
int RunHeadless(const RunOptions& o, ScreenshotFn shot = nullptr);

}  // namespace host
