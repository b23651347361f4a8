#include "host/playtest/playtest.h"

#include <chrono>
#include <cmath>
#include <sstream>

#include "host/host.h"

namespace host {

bool ParsePlaytest(const std::string& text, std::vector<PlaytestLine>& out, std::string& error) {
  std::istringstream in(text);
  std::string line;
  int n = 0;
  while (std::getline(in, line)) {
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
      std::string w;
      if (c == '"') {
        size_t end = line.find('"', i + 1);
        if (end == std::string::npos) {
          error = "line " + std::to_string(n) + ": unterminated quote";
          return false;
        }
        w = line.substr(i + 1, end - i - 1);
        i = end + 1;
      } else {
        while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') w += line[i++];
      }
      pl.words.push_back(w);
    }
    if (!pl.words.empty()) out.push_back(std::move(pl));
  }
  return true;
}

namespace {

bool Number(const std::string& s, double& v) {
  try {
    size_t used = 0;
    v = std::stod(s, &used);
    return used == s.size() && std::isfinite(v);
  } catch (...) {
    return false;
  }
}

struct CommandShape {
  const char* name;
  size_t minArgs, maxArgs;
};
const CommandShape kCommands[] = {
    {"start", 1, 1},         {"wait", 1, 1},        {"frames", 1, 1},        {"tap", 1, 1},
    {"press", 1, 2},         {"drag", 1, 3},        {"hold", 1, 1},          {"release", 0, 0},
    {"back", 0, 0},          {"until-log", 1, 2},   {"until-scene", 1, 2},   {"until-visible", 1, 2},
    {"expect-log", 1, 1},    {"expect-scene", 1, 1}, {"expect-pos", 3, 4},   {"expect-alpha", 3, 3},
    {"screenshot", 1, 1},
};

const CommandShape* FindCommand(const std::string& cmd) {
  for (const CommandShape& s : kCommands)
    if (cmd == s.name) return &s;
  return nullptr;
}

// What is wrong with a line's command and arguments, or "".
std::string Malformed(const PlaytestLine& l, int sceneCount) {
  const std::string& cmd = l.words[0];
  const CommandShape* shape = FindCommand(cmd);
  if (!shape) return "unknown command \"" + cmd + "\"";
  const size_t nargs = l.words.size() - 1;
  if (nargs < shape->minArgs || nargs > shape->maxArgs) return "wrong number of arguments for " + cmd;
  double v = 0;
  // Bounds keep every count a frame loop or an int can hold (and a typo from
  // running for ever): a day of game time, the --frames limit.
  constexpr double kMaxSeconds = 86400, kMaxFrames = 1e8;
  auto num = [&](size_t k) { return Number(l.words[k], v); };
  auto secs = [&](size_t k) { return num(k) && v >= 0 && v <= kMaxSeconds; };
  auto whole = [&](size_t k) { return num(k) && v >= 0 && v == std::floor(v) && v <= kMaxFrames; };
  if (cmd == "start") {
    if (!whole(1)) return "start needs a build index";
    if (v >= sceneCount) return "no scene with build index " + l.words[1];
  } else if (cmd == "wait" || cmd == "hold") {
    if (!secs(1)) return cmd + " needs seconds";
  } else if (cmd == "frames") {
    if (!whole(1)) return "frames needs a count";
  } else if (cmd == "press" && nargs == 2) {
    if (!num(1) || !num(2)) return "press needs X Y";
  } else if (cmd == "drag" && nargs >= 2) {
    const bool point = num(1) && num(2);
    if (nargs == 3 && !point) return "drag NAME takes at most one more argument";
    if (!point && !secs(2)) return "drag: bad seconds";
    if (nargs == 3 && !secs(3)) return "drag: bad seconds";
  } else if (cmd == "until-log" || cmd == "until-visible") {
    if (nargs == 2 && !secs(2)) return cmd + ": bad seconds";
  } else if (cmd == "until-scene") {
    if (!whole(1)) return "until-scene needs a build index";
    if (v >= sceneCount) return "no scene with build index " + l.words[1];
    if (nargs == 2 && !secs(2)) return "until-scene: bad seconds";
  } else if (cmd == "expect-scene") {
    if (!whole(1)) return "expect-scene needs a build index";
    if (v >= sceneCount) return "no scene with build index " + l.words[1];
  } else if (cmd == "expect-pos") {
    if (!num(2) || !num(3) || (nargs == 4 && !secs(4))) return "expect-pos needs NAME X Y [TOL]";
  } else if (cmd == "expect-alpha") {
    const std::string& op = l.words[2];
    if (op != "<" && op != "<=" && op != "==" && op != ">=" && op != ">")
      return "expect-alpha: unknown operator \"" + op + "\"";
    if (!num(3)) return "expect-alpha needs a value";
  }
  return "";
}

}  // namespace

Playtest::Playtest(Host& host, std::string file, float dt) : h_(host), file_(std::move(file)), dt_(dt) {}

int Playtest::InitialScene(const std::vector<PlaytestLine>& lines, int fallback) {
  double v;
  if (!lines.empty() && lines[0].words[0] == "start" && lines[0].words.size() == 2 && Number(lines[0].words[1], v))
    return static_cast<int>(v);
  return fallback;
}

bool Playtest::Step() {
  if (!timer_) {
    h_.Frame(dt_);
    return !h_.quitRequested();
  }
  auto t0 = std::chrono::steady_clock::now();
  h_.Frame(dt_);
  timer_(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
  return !h_.quitRequested();
}

std::string Playtest::Check(const std::vector<PlaytestLine>& lines) const {
  for (const PlaytestLine& l : lines)
    if (std::string err = Malformed(l, h_.sceneCount()); !err.empty())
      return file_ + ":" + std::to_string(l.number) + ": " + err;
  return "";
}

PlaytestResult Playtest::Run(const std::vector<PlaytestLine>& lines) {
  PlaytestResult r;
  // A malformed line fails the script before anything runs.
  r.message = Check(lines);
  if (!r.message.empty()) return r;
  for (size_t i = 0; i < lines.size(); ++i) {
    const PlaytestLine& l = lines[i];
    // The leading start was done before the run began.
    if (i == 0 && l.words[0] == "start" && h_.frame() == 0) {
      ++r.linesRun;
      continue;
    }
    bool stop = false;
    std::string err = Exec(l, stop);
    ++r.linesRun;
    if (!err.empty()) {
      r.message = file_ + ":" + std::to_string(l.number) + ": " + err;
      return r;
    }
    if (stop || h_.quitRequested()) {
      r.quit = true;
      r.linesLeft = static_cast<int>(lines.size() - i - 1);
      break;
    }
  }
  r.passed = true;
  return r;
}

std::string Playtest::Exec(const PlaytestLine& l, bool& stop) {
  const std::string& cmd = l.words[0];
  const CommandShape* shape = FindCommand(cmd);
  if (!shape) return "unknown command \"" + cmd + "\"";
  size_t nargs = l.words.size() - 1;
  if (nargs < shape->minArgs || nargs > shape->maxArgs) return "wrong number of arguments for " + cmd;
  auto num = [&](size_t k, double& v) { return Number(l.words[k], v); };
  World& w = h_.world();
  auto frames = [&](double seconds) { return std::max<long>(0, std::lround(seconds / dt_)); };
  // Checks an object that the pointer is to act on.
  auto usable = [&](const std::string& name, Object*& o) -> std::string {
    o = w.Find(name);
    if (!o) return "no object named \"" + name + "\"";
    if (!o->activeInHierarchy()) return "\"" + name + "\" is not active";
    if (!h_.InView(w.WorldPosition(*o))) return "\"" + name + "\" is outside the camera view";
    return "";
  };
  auto screen = [&](Vec3 p) {
    Vec3 s = h_.WorldToScreen(p);
    return Vec2{s.x, s.y};
  };
  auto runUntil = [&](double limit, auto done) -> bool {
    long n = frames(limit);
    for (long k = 0; k <= n; ++k) {
      if (done()) return true;
      if (!Step()) {
        stop = true;
        return done();
      }
    }
    return done();
  };
  auto logSince = [&](const std::string& text) -> bool {
    const auto& lines = h_.logLines();
    for (size_t k = logMark_; k < lines.size(); ++k)
      if (lines[k] == text) {
        logMark_ = k + 1;
        return true;
      }
    return false;
  };
  double a = 0, b = 0, c = 0;

  if (cmd == "start") {
    if (!num(1, a)) return "start needs a build index";
    int index = static_cast<int>(a);
    if (index < 0 || index >= h_.sceneCount()) return "no scene with build index " + l.words[1];
    h_.LoadNow(index);
    return "";
  }
  if (cmd == "wait" || cmd == "hold") {
    if (!num(1, a) || a < 0) return cmd + " needs seconds";
    if (cmd == "hold" && !h_.pointer().held()) return "hold: the pointer is not down";
    for (long k = frames(a); k > 0; --k)
      if (!Step()) return stop = true, "";
    return "";
  }
  if (cmd == "frames") {
    if (!num(1, a) || a < 0) return "frames needs a count";
    for (long k = static_cast<long>(a); k > 0; --k)
      if (!Step()) return stop = true, "";
    return "";
  }
  if (cmd == "tap" || (cmd == "press" && nargs == 1)) {
    Object* o;
    if (auto e = usable(l.words[1], o); !e.empty()) return e;
    if (h_.pointer().held()) return cmd + ": the pointer is already down";
    h_.pointer().Press(screen(w.WorldPosition(*o)));
    if (!Step()) return stop = true, "";
    if (cmd == "tap") {
      h_.pointer().Release();
      if (!Step()) return stop = true, "";
    }
    return "";
  }
  if (cmd == "press") {
    if (!num(1, a) || !num(2, b)) return "press needs X Y";
    if (h_.pointer().held()) return "press: the pointer is already down";
    Vec3 p{static_cast<float>(a), static_cast<float>(b), 0};
    if (!h_.InView(p)) return "the point is outside the camera view";
    h_.pointer().Press(screen(p));
    if (!Step()) return stop = true, "";
    return "";
  }
  if (cmd == "drag") {
    if (!h_.pointer().held()) return "drag: the pointer is not down";
    Vec3 target;
    double secs = 0.5;
    if (nargs >= 2 && num(1, a) && num(2, b)) {
      target = {static_cast<float>(a), static_cast<float>(b), 0};
      if (nargs == 3 && !num(3, secs)) return "drag: bad seconds";
    } else {
      Object* o;
      if (auto e = usable(l.words[1], o); !e.empty()) return e;
      target = w.WorldPosition(*o);
      if (nargs == 3) return "drag NAME takes at most one more argument";
      if (nargs == 2 && !num(2, secs)) return "drag: bad seconds";
    }
    if (secs < 0) return "drag: bad seconds";
    // The pointer moves by what the pressed object's centre still has to travel.
    Vec3 pointerWorld = h_.ScreenToWorld({h_.pointer().position().x, h_.pointer().position().y, 0});
    Vec3 from = pointerWorld;
    if (Object* held = w.Get(h_.pointer().captured())) from = w.WorldPosition(*held);
    Vec3 delta = target - from;
    delta.z = 0;
    long n = std::max<long>(1, frames(secs));
    for (long k = 1; k <= n; ++k) {
      Vec3 p = pointerWorld + delta * (static_cast<float>(k) / static_cast<float>(n));
      h_.pointer().MoveTo(screen(p));
      if (!Step()) return stop = true, "";
    }
    return "";
  }
  if (cmd == "release") {
    if (!h_.pointer().held()) return "release: the pointer is not down";
    h_.pointer().Release();
    if (!Step()) return stop = true, "";
    return "";
  }
  if (cmd == "back") {
    h_.pointer().Back();
    if (!Step()) return stop = true, "";
    return "";
  }
  double limit = 60;
  if (cmd == "until-log") {
    if (nargs == 2 && !num(2, limit)) return "until-log: bad seconds";
    if (!runUntil(limit, [&] { return logSince(l.words[1]); }))
      return stop ? "the game quit before \"" + l.words[1] + "\" was logged"
                  : "\"" + l.words[1] + "\" was not logged within " + std::to_string(limit) + " s";
    return "";
  }
  if (cmd == "until-scene") {
    if (!num(1, a)) return "until-scene needs a build index";
    if (nargs == 2 && !num(2, limit)) return "until-scene: bad seconds";
    if (!runUntil(limit, [&] { return h_.sceneIndex() == static_cast<int>(a); }))
      return "scene " + l.words[1] + " was not loaded within " + std::to_string(limit) + " s (now " +
             std::to_string(h_.sceneIndex()) + ")";
    return "";
  }
  if (cmd == "until-visible") {
    if (nargs == 2 && !num(2, limit)) return "until-visible: bad seconds";
    auto visible = [&] {
      Object* o = w.Find(l.words[1]);
      if (!o || !o->activeInHierarchy()) return false;
      if (o->sprite && o->sprite->color.a < 0.99f) return false;
      return h_.InView(w.WorldPosition(*o));
    };
    if (!runUntil(limit, visible)) return "\"" + l.words[1] + "\" did not become visible within " + std::to_string(limit) + " s";
    return "";
  }
  if (cmd == "expect-log") {
    if (!logSince(l.words[1])) return "expected the log line \"" + l.words[1] + "\"";
    return "";
  }
  if (cmd == "expect-scene") {
    if (!num(1, a)) return "expect-scene needs a build index";
    if (h_.sceneIndex() != static_cast<int>(a))
      return "expected scene " + l.words[1] + ", the scene is " + std::to_string(h_.sceneIndex());
    return "";
  }
  if (cmd == "expect-pos") {
    Object* o = w.Find(l.words[1]);
    if (!o) return "no object named \"" + l.words[1] + "\"";
    double tol = 0.01;
    if (!num(2, a) || !num(3, b) || (nargs == 4 && !num(4, tol))) return "expect-pos needs NAME X Y [TOL]";
    Vec3 p = w.WorldPosition(*o);
    if (std::fabs(p.x - a) > tol || std::fabs(p.y - b) > tol) {
      std::ostringstream m;
      m << "\"" << l.words[1] << "\" is at (" << p.x << ", " << p.y << "), expected (" << a << ", " << b << ")";
      return m.str();
    }
    return "";
  }
  if (cmd == "expect-alpha") {
    Object* o = w.Find(l.words[1]);
    if (!o) return "no object named \"" + l.words[1] + "\"";
    if (!o->sprite) return "\"" + l.words[1] + "\" has no sprite";
    const std::string& op = l.words[2];
    if (!num(3, c)) return "expect-alpha needs a value";
    double v = o->sprite->color.a;
    bool ok;
    if (op == "<") ok = v < c;
    else if (op == "<=") ok = v <= c;
    else if (op == "==") ok = std::fabs(v - c) < 1e-6;
    else if (op == ">=") ok = v >= c;
    else if (op == ">") ok = v > c;
    else return "expect-alpha: unknown operator \"" + op + "\"";
    if (!ok) {
      std::ostringstream m;
      m << "alpha of \"" << l.words[1] << "\" is " << v << ", expected " << op << " " << c;
      return m.str();
    }
    return "";
  }
  if (cmd == "screenshot") {
    if (!shot_) return "screenshots need the renderer, which this build lacks";
    return shot_(l.words[1]);
  }
  return "unknown command \"" + cmd + "\"";
}

}  // namespace host
