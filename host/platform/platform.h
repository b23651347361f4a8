#pragma once
// What the host needs from the machine it runs on: the backends. The headless
// runtime and the SDL window runtime each provide them.
#include <string>

#include "host/core/types.h"

namespace host {

class Platform {
 public:
  virtual ~Platform() = default;
  virtual void OpenUrl(const std::string& /*url*/) {}
  virtual void SetFullScreen(bool /*on*/) {}
  virtual void ShowCursor() {}
  virtual void SetLandscapeLeft() {}
  // While a session is recorded, or a recording replayed (which must see the
  // same screens), the grown-ups may save it: a page hands it over as a file;
  // elsewhere it is written as it goes and saving does nothing.
  bool CanSaveRecording() const { return recording_; }
  void SetRecording(bool on) { recording_ = on; }
  virtual void SaveRecording() {}
  // Drawable size in pixels; the view follows it (host/core/view.h).
  virtual Vec2 ScreenSize() const { return screen_; }
  // The headless screen's size (--size); a window reports its own.
  void SetScreenSize(Vec2 s) { screen_ = s; }

 private:
  Vec2 screen_{1280, 720};
  bool recording_ = false;
};

// Sound playback. Voices are small integers; -1 is no voice.
class AudioBackend {
 public:
  virtual ~AudioBackend() = default;
  virtual int Play(const std::string& clip, bool loop, float volume, double now) = 0;
  virtual void Stop(int voice) = 0;
  virtual bool IsPlaying(int voice, double now) const = 0;
  // 0 silences every voice without stopping any; 1 is full volume.
  virtual void SetMasterVolume(float /*volume*/) {}
};

}  // namespace host
