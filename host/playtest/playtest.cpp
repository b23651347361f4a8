#include "host/playtest/playtest.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string_view>

#include "host/core/quote.h"
#include "host/host.h"

namespace host {

bool ParsePlaytest(const std::string& text, std::vector<PlaytestLine>& out, std::string& error) {
  int n = 0;
  for (size_t start = 0; start < text.size();) {
    size_t stop = text.find('\n', start);
    if (stop == std::string::npos) stop = text.size();
    const std::string_view line(text.data() + start, stop - start);
    start = stop + 1;
    ++n;
    PlaytestLine pl;
    pl.number = n;
    size_t i = 0;
    while (i < line.size()) {
      char c = line[i];
      if (c == ' ' || c == '\t' || c == '\r') {
        ++i;
        continue;
      }
      if (c == '#') break;
      if (c == '"') {
        size_t end = line.find('"', i + 1);
        if (end == std::string::npos) {
          error = "line " + std::to_string(n) + ": unterminated quote";
          return false;
        }
        pl.words.emplace_back(line.substr(i + 1, end - i - 1));
        i = end + 1;
      } else {
        size_t end = i;
        while (end < line.size() && line[end] != ' ' && line[end] != '\t' && line[end] != '\r') ++end;
        pl.words.emplace_back(line.substr(i, end - i));
        i = end;
      }
    }
    if (!pl.words.empty()) out.push_back(std::move(pl));
  }
  return true;
}

namespace {

// A decimal number as a script writes it (-1, 2.5, .5, 1e3), without
// std::stod's exceptions: most words a check asks about are names, and a throw
// for each costs more than the whole check. strtod alone would also take
// " 1", "0x10" and "infinity".
bool Number(const std::string& s, double& v) {
  if (s.empty() || s.find_first_not_of("0123456789+-.eE") != std::string::npos) return false;
  const char* begin = s.c_str();
  char* end = nullptr;
  const int saved = errno;
  errno = 0;
  const double d = std::strtod(begin, &end);
  const bool range = errno == ERANGE;
  errno = saved;
  if (end == begin || range) return false;
  v = d;
  return end == begin + s.size() && std::isfinite(d);
}

// A line's words as a command's check sees them.
struct Args {
  const PlaytestLine& line;
  int sceneCount;

  const std::string& cmd() const { return line.words[0]; }
  const std::string& word(size_t k) const { return line.words[k]; }
  size_t count() const { return line.words.size() - 1; }
  double value(size_t k) const {
    double v = 0;
    Number(line.words[k], v);
    return v;
  }
  bool num(size_t k) const {
    double v;
    return Number(line.words[k], v);
  }
  // Bounds keep every count a frame loop or an int can hold (and a typo from
  // running for ever): a day of game time, the --frames limit.
  static constexpr double kMaxSeconds = 86400, kMaxFrames = 1e8;
  bool secs(size_t k) const {
    double v;
    return Number(line.words[k], v) && v >= 0 && v <= kMaxSeconds;
  }
  bool whole(size_t k) const {
    double v;
    return Number(line.words[k], v) && v >= 0 && v == std::floor(v) && v <= kMaxFrames;
  }
  // A build index: what a bad one says, or "".
  std::string index(size_t k) const {
    if (!whole(k)) return cmd() + " needs a build index";
    if (value(k) >= sceneCount) return "no scene with build index " + word(k);
    return "";
  }
};

bool IsAlphaOp(const std::string& op) { return op == "<" || op == "<=" || op == "==" || op == ">=" || op == ">"; }

// A frame time or screen coordinate as a recording wrote it: read straight
// into a float, so the nine digits written give back the very same float.
bool Float(const std::string& s, float& v) {
  const char* begin = s.c_str();
  char* end = nullptr;
  const int saved = errno;
  errno = 0;
  const float f = std::strtof(begin, &end);
  const bool range = errno == ERANGE;
  errno = saved;
  if (end != begin + s.size() || end == begin || range || !std::isfinite(f)) return false;
  v = f;
  return true;
}

// "1280x720": two whole numbers from 16 to 8192, as --size takes them.
bool SizeWord(const std::string& s, int& w, int& h) {
  const size_t x = s.find('x');
  if (x == std::string::npos || x == 0 || x + 1 >= s.size() || s.size() > 11) return false;
  int v[2];
  const std::string part[2] = {s.substr(0, x), s.substr(x + 1)};
  for (int k = 0; k < 2; ++k) {
    if (part[k].find_first_not_of("0123456789") != std::string::npos) return false;
    v[k] = std::atoi(part[k].c_str());
    if (v[k] < 16 || v[k] > 8192) return false;
  }
  w = v[0];
  h = v[1];
  return true;
}

// The commands that configure a run: they lead the file, before any other.
bool IsHeader(const std::string& cmd) {
  return cmd == "recording" || cmd == "seed" || cmd == "size" || cmd == "lang" || cmd == "setting" || cmd == "mute";
}
// Those that mean nothing anywhere else.
bool OnlyHeader(const std::string& cmd) { return IsHeader(cmd) && cmd != "size" && cmd != "mute"; }

size_t HeaderEnd(const std::vector<PlaytestLine>& lines) {
  size_t i = 0;
  while (i < lines.size() && IsHeader(lines[i].words[0])) ++i;
  return i;
}

}  // namespace

// One line being run: the playtest, the line (already checked, so its
// arguments have the shape the command's check accepts), and whether the game
// quit under it.
struct PlaytestRun {
  Playtest& pt;
  Args args;
  bool stop = false;

  Host& h() { return pt.h_; }
  World& w() { return pt.h_.world(); }
  const std::string& word(size_t k) const { return args.word(k); }
  double value(size_t k) const { return args.value(k); }

  long Frames(double seconds) const { return std::max<long>(0, std::lround(seconds / pt.dt_)); }
  PlaytestInput& in() { return pt.input(); }
  // One frame; false (and stop set) once the game has quit.
  bool Step(std::optional<float> dt = std::nullopt) {
    if (!pt.Step(dt)) stop = true;
    return !stop;
  }
  // Frames for `seconds` of game time: of the fixed step, or, where the
  // runtime paces its own frames, until the game clock has gone that far.
  bool Wait(double seconds) {
    if (!pt.frame_) return Steps(Frames(seconds));
    const double end = h().time() + seconds - pt.dt_ * 0.5;
    while (h().time() < end)
      if (!Step()) return false;
    return true;
  }
  bool Steps(long n) {
    for (; n > 0; --n)
      if (!Step()) return false;
    return true;
  }
  // An object that the pointer is to act on, or why it cannot be.
  std::string Usable(const std::string& name, Object*& o) {
    o = w().Find(name);
    if (!o) return "no object named \"" + name + "\"";
    if (!o->activeInHierarchy()) return "\"" + name + "\" is not active";
    if (!h().InView(w().WorldPosition(*o))) return "\"" + name + "\" is outside the camera view";
    return "";
  }
  Vec2 Screen(Vec3 p) {
    Vec3 s = h().WorldToScreen(p);
    return Vec2{s.x, s.y};
  }
  // Steps frames until `done`, for at most `limit` seconds.
  template <class F>
  bool Until(double limit, F done) {
    if (pt.frame_) {
      const double end = h().time() + limit + pt.dt_ * 0.5;
      while (h().time() < end) {
        if (done()) return true;
        if (!Step()) return done();
      }
      return done();
    }
    long n = Frames(limit);
    for (long k = 0; k <= n; ++k) {
      if (done()) return true;
      if (!Step()) return done();
    }
    return done();
  }
  // The value of optional argument k, else `fallback`.
  double ValueOr(size_t k, double fallback) const { return args.count() >= k ? value(k) : fallback; }
  std::string Screenshot(const std::string& file) {
    if (!pt.shot_) return "screenshots need the renderer, which this build lacks";
    return pt.shot_(file);
  }
  bool LogSince(const std::string& text) { return pt.LogSince(text); }
};

namespace {

// Checks: what is wrong with a line's arguments, or "". The count of
// arguments has been checked already.

std::string NoCheck(const Args&) { return ""; }

std::string CheckStart(const Args& a) { return a.index(1); }

std::string CheckSeconds(const Args& a) { return a.secs(1) ? "" : a.cmd() + " needs seconds"; }

// The keys a keyboard or a game controller's pad and A button give.
std::string CheckKey(const Args& a) {
  for (const char* k : {"tab", "left", "right", "up", "down", "enter", "space"})
    if (a.word(1) == k) return "";
  return "key takes tab, left, right, up, down, enter or space";
}

std::string CheckFrames(const Args& a) { return a.whole(1) ? "" : "frames needs a count"; }

std::string CheckPress(const Args& a) {
  if (a.count() == 2 && (!a.num(1) || !a.num(2))) return "press needs X Y";
  return "";
}

std::string CheckDrag(const Args& a) {
  if (a.count() < 2) return "";
  const bool point = a.num(1) && a.num(2);
  if (a.count() == 3 && !point) return "drag NAME takes at most one more argument";
  if (!point && !a.secs(2)) return "drag: bad seconds";
  if (a.count() == 3 && !a.secs(3)) return "drag: bad seconds";
  return "";
}

// until-log "TEXT" [S], until-visible NAME [S]
std::string CheckUntil(const Args& a) {
  return a.count() == 2 && !a.secs(2) ? a.cmd() + ": bad seconds" : "";
}

std::string CheckUntilScene(const Args& a) {
  if (std::string e = a.index(1); !e.empty()) return e;
  return a.count() == 2 && !a.secs(2) ? "until-scene: bad seconds" : "";
}

std::string CheckExpectPos(const Args& a) {
  if (!a.num(2) || !a.num(3) || (a.count() == 4 && !a.secs(4))) return "expect-pos needs NAME X Y [TOL]";
  return "";
}

std::string CheckExpectAlpha(const Args& a) {
  if (!IsAlphaOp(a.word(2))) return "expect-alpha: unknown operator \"" + a.word(2) + "\"";
  return a.num(3) ? "" : "expect-alpha needs a value";
}

std::string CheckRecording(const Args& a) { return a.whole(1) && a.value(1) >= 1 ? "" : "recording needs a version"; }

std::string CheckSeed(const Args& a) {
  return a.whole(1) && a.value(1) <= 2147483647.0 ? "" : "seed needs a whole number from 0 to 2147483647";
}

std::string CheckSize(const Args& a) {
  int w, h;
  return SizeWord(a.word(1), w, h) ? "" : "size takes WxH, e.g. 1024x768 (each 16 to 8192)";
}

std::string CheckLang(const Args& a) {
  const std::string& l = a.word(1);
  if (l.empty() || l.size() > 16 ||
      l.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ_-") != std::string::npos)
    return "lang takes a language code such as de or pt_BR";
  return "";
}

std::string CheckOnOff(const Args& a) { return a.word(1) == "on" || a.word(1) == "off" ? "" : a.cmd() + " takes on or off"; }

std::string CheckStep(const Args& a) {
  float dt;
  if (!Float(a.word(1), dt) || dt <= 0 || dt > 1) return "step needs a frame time in seconds (above 0, at most 1)";
  if (a.count() == 2 && (!a.whole(2) || a.value(2) < 1)) return "step: bad count of frames";
  return "";
}

std::string CheckPoint(const Args& a) {
  float x, y;
  return Float(a.word(1), x) && Float(a.word(2), y) ? "" : a.cmd() + " needs a screen point SX SY";
}

// Handlers: run a checked line; "" or why the line failed.

// Header lines configured the run before it began.
std::string NoRun(PlaytestRun&) { return ""; }

std::string RunStep(PlaytestRun& r) {
  float dt = 0;
  Float(r.word(1), dt);
  for (long n = r.args.count() == 2 ? static_cast<long>(r.value(2)) : 1; n > 0; --n)
    if (!r.Step(dt)) break;
  return "";
}

Vec2 ScreenPoint(PlaytestRun& r) {
  Vec2 p{};
  Float(r.word(1), p.x);
  Float(r.word(2), p.y);
  return p;
}

std::string RunDown(PlaytestRun& r) {
  const Vec2 p = ScreenPoint(r);
  if (r.args.count() == 3) {
    const Object* o = r.h().pointer().HitTest(r.h().world(), r.h().View(), p);
    const std::string got = o ? o->name : "";
    if (got != r.word(3)) {
      auto what = [](const std::string& n) { return n.empty() ? std::string("nothing") : Quote(n); };
      return "the press at (" + r.word(1) + ", " + r.word(2) + ") lands on " + what(got) + ", the recording has " +
             what(r.word(3));
    }
  }
  r.in().Press(p);
  return "";
}

std::string RunMove(PlaytestRun& r) {
  r.in().MoveTo(ScreenPoint(r));
  return "";
}

std::string RunUp(PlaytestRun& r) {
  r.in().Release();
  return "";
}

std::string RunKeyBack(PlaytestRun& r) {
  r.in().Back();
  return "";
}

// A recorded key: given to the host for the next frame, which the next step runs.
std::string RunKeyDown(PlaytestRun& r) {
  r.h().PressKey(r.word(1));
  return "";
}

std::string RunClose(PlaytestRun& r) {
  r.h().RequestQuit();
  return "";
}

std::string RunSize(PlaytestRun& r) {
  int w = 0, h = 0;
  SizeWord(r.word(1), w, h);
  r.in().Resize({static_cast<float>(w), static_cast<float>(h)});
  return "";
}

std::string RunMute(PlaytestRun& r) {
  r.h().SetMuted(r.word(1) == "on");
  return "";
}

std::string RunStart(PlaytestRun& r) {
  r.h().LoadNow(static_cast<int>(r.value(1)));
  return "";
}

std::string RunWait(PlaytestRun& r) {
  r.Wait(r.value(1));
  return "";
}

std::string RunHold(PlaytestRun& r) {
  if (!r.h().pointer().held()) return "hold: the pointer is not down";
  return RunWait(r);
}

std::string RunFrames(PlaytestRun& r) {
  r.Steps(static_cast<long>(r.value(1)));
  return "";
}

// Presses on a named object; a tap lets go in the next frame.
std::string PressOn(PlaytestRun& r, bool tap) {
  Object* o;
  if (auto e = r.Usable(r.word(1), o); !e.empty()) return e;
  if (r.h().pointer().held()) return r.args.cmd() + ": the pointer is already down";
  r.in().Press(r.Screen(r.w().WorldPosition(*o)));
  if (!r.Step() || !tap) return "";
  r.in().Release();
  r.Step();
  return "";
}

std::string RunTap(PlaytestRun& r) { return PressOn(r, true); }

std::string RunPress(PlaytestRun& r) {
  if (r.args.count() == 1) return PressOn(r, false);
  if (r.h().pointer().held()) return "press: the pointer is already down";
  Vec3 p{static_cast<float>(r.value(1)), static_cast<float>(r.value(2)), 0};
  if (!r.h().InView(p)) return "the point is outside the camera view";
  r.in().Press(r.Screen(p));
  r.Step();
  return "";
}

std::string RunDrag(PlaytestRun& r) {
  Host& h = r.h();
  if (!h.pointer().held()) return "drag: the pointer is not down";
  const size_t n = r.args.count();
  Vec3 target;
  double secs = 0.5;
  if (n >= 2 && r.args.num(1) && r.args.num(2)) {
    target = {static_cast<float>(r.value(1)), static_cast<float>(r.value(2)), 0};
    secs = r.ValueOr(3, secs);
  } else {
    Object* o;
    if (auto e = r.Usable(r.word(1), o); !e.empty()) return e;
    target = r.w().WorldPosition(*o);
    secs = r.ValueOr(2, secs);
  }
  // The pointer moves by what the pressed object's centre still has to travel.
  Vec3 pointerWorld = h.ScreenToWorld({h.pointer().position().x, h.pointer().position().y, 0});
  Vec3 from = pointerWorld;
  if (Object* held = r.w().Get(h.pointer().captured())) from = r.w().WorldPosition(*held);
  Vec3 delta = target - from;
  delta.z = 0;
  long frames = std::max<long>(1, r.Frames(secs));
  for (long k = 1; k <= frames; ++k) {
    Vec3 p = pointerWorld + delta * (static_cast<float>(k) / static_cast<float>(frames));
    r.in().MoveTo(r.Screen(p));
    if (!r.Step()) return "";
  }
  return "";
}

std::string RunRelease(PlaytestRun& r) {
  if (!r.h().pointer().held()) return "release: the pointer is not down";
  r.in().Release();
  r.Step();
  return "";
}

std::string RunKey(PlaytestRun& r) {
  r.h().PressKey(r.word(1));
  r.Step();
  return "";
}

std::string RunBack(PlaytestRun& r) {
  r.in().Back();
  r.Step();
  return "";
}

constexpr double kUntilLimit = 60;

std::string RunUntilLog(PlaytestRun& r) {
  const double limit = r.ValueOr(2, kUntilLimit);
  if (r.Until(limit, [&] { return r.LogSince(r.word(1)); })) return "";
  return r.stop ? "the game quit before \"" + r.word(1) + "\" was logged"
                : "\"" + r.word(1) + "\" was not logged within " + std::to_string(limit) + " s";
}

std::string RunUntilScene(PlaytestRun& r) {
  const double limit = r.ValueOr(2, kUntilLimit);
  const int index = static_cast<int>(r.value(1));
  if (r.Until(limit, [&] { return r.h().sceneIndex() == index; })) return "";
  return "scene " + r.word(1) + " was not loaded within " + std::to_string(limit) + " s (now " +
         std::to_string(r.h().sceneIndex()) + ")";
}

std::string RunUntilVisible(PlaytestRun& r) {
  const double limit = r.ValueOr(2, kUntilLimit);
  auto visible = [&] {
    Object* o = r.w().Find(r.word(1));
    if (!o || !o->activeInHierarchy()) return false;
    if (o->sprite && o->sprite->color.a < 0.99f) return false;
    return r.h().InView(r.w().WorldPosition(*o));
  };
  if (r.Until(limit, visible)) return "";
  return "\"" + r.word(1) + "\" did not become visible within " + std::to_string(limit) + " s";
}

std::string RunExpectLog(PlaytestRun& r) {
  return r.LogSince(r.word(1)) ? "" : "expected the log line \"" + r.word(1) + "\"";
}

std::string RunExpectScene(PlaytestRun& r) {
  if (r.h().sceneIndex() == static_cast<int>(r.value(1))) return "";
  return "expected scene " + r.word(1) + ", the scene is " + std::to_string(r.h().sceneIndex());
}

std::string RunExpectPos(PlaytestRun& r) {
  Object* o = r.w().Find(r.word(1));
  if (!o) return "no object named \"" + r.word(1) + "\"";
  const double x = r.value(2), y = r.value(3), tol = r.ValueOr(4, 0.01);
  Vec3 p = r.w().WorldPosition(*o);
  if (std::fabs(p.x - x) <= tol && std::fabs(p.y - y) <= tol) return "";
  std::ostringstream m;
  m << "\"" << r.word(1) << "\" is at (" << p.x << ", " << p.y << "), expected (" << x << ", " << y << ")";
  return m.str();
}

std::string RunExpectAlpha(PlaytestRun& r) {
  Object* o = r.w().Find(r.word(1));
  if (!o) return "no object named \"" + r.word(1) + "\"";
  if (!o->sprite) return "\"" + r.word(1) + "\" has no sprite";
  const std::string& op = r.word(2);
  const double c = r.value(3);
  const double v = o->sprite->color.a;
  const bool ok = op == "<"    ? v < c
                  : op == "<=" ? v <= c
                  : op == "==" ? std::fabs(v - c) < 1e-6
                  : op == ">=" ? v >= c
                               : v > c;
  if (ok) return "";
  std::ostringstream m;
  m << "alpha of \"" << r.word(1) << "\" is " << v << ", expected " << op << " " << c;
  return m.str();
}

std::string RunScreenshot(PlaytestRun& r) {
  return r.Screenshot(r.word(1));
}

// The language: each command's name, argument shape (how many, and what the
// check accepts) and handler. Check and Run both read it.
struct Command {
  const char* name;
  size_t minArgs, maxArgs;
  std::string (*check)(const Args&);
  std::string (*run)(PlaytestRun&);
};
const Command kCommands[] = {
    {"start", 1, 1, CheckStart, RunStart},
    {"wait", 1, 1, CheckSeconds, RunWait},
    {"frames", 1, 1, CheckFrames, RunFrames},
    {"tap", 1, 1, NoCheck, RunTap},
    {"press", 1, 2, CheckPress, RunPress},
    {"drag", 1, 3, CheckDrag, RunDrag},
    {"hold", 1, 1, CheckSeconds, RunHold},
    {"release", 0, 0, NoCheck, RunRelease},
    {"back", 0, 0, NoCheck, RunBack},
    {"key", 1, 1, CheckKey, RunKey},
    {"until-log", 1, 2, CheckUntil, RunUntilLog},
    {"until-scene", 1, 2, CheckUntilScene, RunUntilScene},
    {"until-visible", 1, 2, CheckUntil, RunUntilVisible},
    {"expect-log", 1, 1, NoCheck, RunExpectLog},
    {"expect-scene", 1, 1, CheckStart, RunExpectScene},
    {"expect-pos", 3, 4, CheckExpectPos, RunExpectPos},
    {"expect-alpha", 3, 3, CheckExpectAlpha, RunExpectAlpha},
    {"screenshot", 1, 1, NoCheck, RunScreenshot},
    {"recording", 1, 1, CheckRecording, NoRun},
    {"seed", 1, 1, CheckSeed, NoRun},
    {"lang", 1, 1, CheckLang, NoRun},
    {"setting", 2, 2, NoCheck, NoRun},
    {"size", 1, 1, CheckSize, RunSize},
    {"mute", 1, 1, CheckOnOff, RunMute},
    {"step", 1, 2, CheckStep, RunStep},
    {"down", 2, 3, CheckPoint, RunDown},
    {"move", 2, 2, CheckPoint, RunMove},
    {"up", 0, 0, NoCheck, RunUp},
    {"key-back", 0, 0, NoCheck, RunKeyBack},
    {"key-down", 1, 1, CheckKey, RunKeyDown},
    {"close", 0, 0, NoCheck, RunClose},
};

const Command* FindCommand(const std::string& cmd) {
  for (const Command& c : kCommands)
    if (cmd == c.name) return &c;
  return nullptr;
}

// What is wrong with a line's command and arguments, or "".
std::string Malformed(const PlaytestLine& l, int sceneCount) {
  const std::string& cmd = l.words[0];
  const Command* c = FindCommand(cmd);
  if (!c) return "unknown command \"" + cmd + "\"";
  const size_t nargs = l.words.size() - 1;
  if (nargs < c->minArgs || nargs > c->maxArgs) return "wrong number of arguments for " + cmd;
  return c->check(Args{l, sceneCount});
}

// The commands whose checks look at past log lines.
bool ReadsLog(const std::string& cmd) { return cmd == "until-log" || cmd == "expect-log"; }

}  // namespace

namespace {

// The host's own pointer: the headless runtime's input.
class HostPointer : public PlaytestInput {
 public:
  explicit HostPointer(Host& h) : h_(h) {}
  void Press(Vec2 s) override { h_.pointer().Press(s); }
  void MoveTo(Vec2 s) override { h_.pointer().MoveTo(s); }
  void Release() override { h_.pointer().Release(); }
  void Back() override { h_.pointer().Back(); }
  void Resize(Vec2 size) override { h_.platform().SetScreenSize(size); }

 private:
  Host& h_;
};

}  // namespace

PlaytestHeader ReadPlaytestHeader(const std::vector<PlaytestLine>& lines) {
  // Read before the host exists, so before Check: a malformed line is passed
  // over here and reported by Check.
  PlaytestHeader hd;
  const size_t end = HeaderEnd(lines);
  for (size_t i = 0; i < end; ++i) {
    const std::vector<std::string>& w = lines[i].words;
    const Args a{lines[i], 0};
    const Command* c = FindCommand(w[0]);
    if (w.size() - 1 < c->minArgs || w.size() - 1 > c->maxArgs || !c->check(a).empty()) continue;
    if (w[0] == "recording") hd.recording = true;
    else if (w[0] == "seed") hd.seed = static_cast<uint64_t>(a.value(1));
    else if (w[0] == "lang") hd.lang = w[1];
    else if (w[0] == "mute") hd.mute = w[1] == "on";
    else if (w[0] == "setting") hd.settings.emplace_back(w[1], w[2]);
    else if (w[0] == "size") {
      int width = 0, height = 0;
      SizeWord(w[1], width, height);
      hd.width = width;
      hd.height = height;
    }
  }
  return hd;
}

Playtest::Playtest(Host& host, std::string file, float dt) : h_(host), file_(std::move(file)), dt_(dt) {
  for (const std::string& t : h_.logLines()) Logged(t);
  h_.onLog = [this](const std::string& t) { Logged(t); };
}

Playtest::~Playtest() { h_.onLog = nullptr; }

void Playtest::Logged(const std::string& text) {
  if (knowsScript_ && std::find(asked_.begin(), asked_.end(), text) == asked_.end()) return;
  if (!log_.empty() && log_.back().text == text)
    ++log_.back().count;
  else
    log_.push_back({text, 1});
}

bool Playtest::LogSince(const std::string& text) {
  for (auto it = log_.begin(); it != log_.end(); ++it) {
    if (it->text != text) continue;
    if (--it->count == 0) ++it;
    log_.erase(log_.begin(), it);
    return true;
  }
  return false;
}

int Playtest::InitialScene(const std::vector<PlaytestLine>& lines, int fallback) {
  double v;
  // Only a build index an int holds: Check reports the rest, and a cast of a
  // number past the int range would be undefined.
  const size_t i = HeaderEnd(lines);
  if (i < lines.size() && lines[i].words[0] == "start" && lines[i].words.size() == 2 && Number(lines[i].words[1], v) &&
      v >= 0 && v <= INT_MAX && v == std::floor(v))
    return static_cast<int>(v);
  return fallback;
}

PlaytestInput& Playtest::input() {
  if (input_) return *input_;
  if (!own_) own_ = std::make_unique<HostPointer>(h_);
  return *own_;
}

bool Playtest::Step(std::optional<float> dt) {
  auto frame = [&] {
    if (frame_) return frame_(dt);
    h_.Frame(dt ? *dt : dt_);
    return !h_.quitRequested();
  };
  if (!timer_) return frame();
  auto t0 = std::chrono::steady_clock::now();
  const bool go = frame();
  timer_(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
  return go;
}

std::string Playtest::Check(const std::vector<PlaytestLine>& lines) const {
  const size_t header = HeaderEnd(lines);
  for (size_t i = 0; i < lines.size(); ++i) {
    const PlaytestLine& l = lines[i];
    std::string err = Malformed(l, h_.sceneCount());
    if (err.empty() && i >= header && OnlyHeader(l.words[0]))
      err = l.words[0] + " belongs in the header, before the first other line";
    if (!err.empty()) return file_ + ":" + std::to_string(l.number) + ": " + err;
  }
  return "";
}

PlaytestResult Playtest::Run(const std::vector<PlaytestLine>& lines) {
  PlaytestResult r;
  // A malformed line fails the script before anything runs; after this every
  // line has the shape its command's check accepts.
  r.message = Check(lines);
  if (!r.message.empty()) return r;
  // From here the log keeps only what this script's log commands ask for.
  for (const PlaytestLine& l : lines)
    if (ReadsLog(l.words[0]) && std::find(asked_.begin(), asked_.end(), l.words[1]) == asked_.end())
      asked_.push_back(l.words[1]);
  knowsScript_ = true;
  std::vector<LogRun> kept;
  for (LogRun& run : log_) {
    if (std::find(asked_.begin(), asked_.end(), run.text) == asked_.end()) continue;
    if (!kept.empty() && kept.back().text == run.text)
      kept.back().count += run.count;
    else
      kept.push_back(std::move(run));
  }
  log_ = std::move(kept);
  const size_t header = HeaderEnd(lines);
  for (size_t i = 0; i < lines.size(); ++i) {
    const PlaytestLine& l = lines[i];
    // The header configured the run, and the leading start was done, before
    // the run began.
    if (i < header || (i == header && l.words[0] == "start" && h_.frame() == 0)) {
      ++r.linesRun;
      continue;
    }
    PlaytestRun run{*this, Args{l, h_.sceneCount()}};
    std::string err = FindCommand(l.words[0])->run(run);
    ++r.linesRun;
    if (!err.empty()) {
      r.message = file_ + ":" + std::to_string(l.number) + ": " + err;
      return r;
    }
    if (run.stop || h_.quitRequested()) {
      r.quit = true;
      r.linesLeft = static_cast<int>(lines.size() - i - 1);
      break;
    }
  }
  r.passed = true;
  return r;
}

}  // namespace host
