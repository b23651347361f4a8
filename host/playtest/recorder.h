#pragma once
// A session written as a playtest that replays it exactly (--record FILE):
// the run's header, then every frame's time step and the pointer, key and
// back events that came before it, with checkpoints (the scene after each
// load, what each press landed on, where a released object came to rest) so
// that a replay which no longer matches fails at the first line that differs.
// Written as the session goes: each frame is in the file once it has run.
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "host/core/types.h"

namespace host {

class Host;
class Object;

class Recorder {
 public:
  Recorder() = default;
  ~Recorder();
  Recorder(const Recorder&) = delete;
  Recorder& operator=(const Recorder&) = delete;

  bool Open(const std::string& path);  // false if the file cannot be written
  bool on() const { return f_ != nullptr; }
  // errno of the first write that failed, or 0.
  int error() const { return error_; }

  struct Start {
    uint64_t seed = 1;
    Vec2 screen;
    std::string lang;  // "" for English
    bool muted = false;
    std::vector<std::pair<std::string, std::string>> settings;  // the host's, but lang
    int scene = 0;
  };
  void Header(const Start& s);

  // Events, in the order the window took them, before the frame they go into.
  void Size(Vec2 screen);  // written only when it differs from the last
  void Scene(int index);   // a scene loaded between frames (a playtest's later start)
  void Down(Vec2 screen, Host& h, const Object* hit);
  void Move(Vec2 screen);
  void Up();
  void Back();
  void Key(const std::string& name);  // Tab, an arrow, Enter, a controller button
  void Mute(bool on);
  void Close();
  // A frame of `dt` has run: its step, then its checkpoints.
  void Frame(float dt, Host& h);

 private:
  void Line(const std::string& text);  // a whole line; ends the step being counted
  void Flush();
  void EndStep();  // a pipe's step line is written once it ends
  void Fail();  // a write went wrong: keeps its errno

  FILE* f_ = nullptr;
  bool seekable_ = true;
  int error_ = 0;
  Vec2 size_{};
  int scene_ = -1;
  // The step line still counting frames: its time step, count and where the
  // count stands in the file (rewritten in place), or -1 when none is open.
  float dt_ = 0;
  long count_ = 0;
  long countAt_ = -1;
  bool counting_ = false;
  std::string pressed_;  // what the last press landed on
  Vec3 pressedAt_{};      // and where that was then
  std::string released_;  // a press let go in the coming frame: where it rests is a checkpoint
};

}  // namespace host
