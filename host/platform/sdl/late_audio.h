#pragma once
// Sound that starts with the second frame, so opening the sound device is not
// in the way of the first picture. Until then the voices the game starts are
// held, and play as far as the game can tell; Start hands them to the device's
// backend (or, without a device, to the model timed by clip lengths) as if
// they had been started there, and everything after goes straight through.
#include <string>
#include <vector>

#include "host/platform/platform.h"

namespace host {

class LateAudio : public AudioBackend {
 public:
  // Sends the held voices, then everything, to `to`, which outlives this.
  void Start(AudioBackend& to);
  bool started() const { return to_ != nullptr; }

  int Play(const std::string& clip, bool loop, float volume, double now) override;
  void Stop(int voice) override;
  bool IsPlaying(int voice, double now) const override;
  void SetMasterVolume(float volume) override;

 private:
  struct Held {
    std::string clip;
    bool loop;
    float volume;
    double now;
  };
  AudioBackend* to_ = nullptr;
  float master_ = 1;
  // By voice: the backend's voice once started, -1 when stopped before the start.
  std::vector<int> voices_;
  std::vector<std::pair<int, Held>> held_;  // voice, request
};

}  // namespace host
