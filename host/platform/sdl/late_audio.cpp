/*
 * Each voice number handed out is an index into voices_, which only grows, so a number stays good
 * across the switch to the backend. Before Start a request waits in held_ and its slot is -1;
 * Start replays the requests and puts the backend's own numbers in those slots, through which
 * later calls go.
 */
#include "host/platform/sdl/late_audio.h"

#include <algorithm>

namespace host {

void LateAudio::Start(AudioBackend& to) {
  if (to_) return;
  to_ = &to;
  to_->SetMasterVolume(master_);
  // h.now is the time the game asked, not the time of this call.
  for (auto& [voice, h] : held_) voices_[static_cast<size_t>(voice)] = to_->Play(h.clip, h.loop, h.volume, h.now);
  held_.clear();
  held_.shrink_to_fit();
}

int LateAudio::Play(const std::string& clip, bool loop, float volume, double now) {
  const int voice = static_cast<int>(voices_.size());
  if (to_) {
    voices_.push_back(to_->Play(clip, loop, volume, now));
  } else {
    voices_.push_back(-1);
    held_.push_back({voice, Held{clip, loop, volume, now}});
  }
  return voice;
}

void LateAudio::Stop(int voice) {
  if (voice < 0 || static_cast<size_t>(voice) >= voices_.size()) return;
  if (to_) {
    if (voices_[static_cast<size_t>(voice)] >= 0) to_->Stop(voices_[static_cast<size_t>(voice)]);
    return;
  }
  // With its request gone, Start has nothing to play for this voice.
  held_.erase(std::remove_if(held_.begin(), held_.end(), [&](const auto& h) { return h.first == voice; }), held_.end());
}

bool LateAudio::IsPlaying(int voice, double now) const {
  if (voice < 0 || static_cast<size_t>(voice) >= voices_.size()) return false;
  if (!to_) return std::any_of(held_.begin(), held_.end(), [&](const auto& h) { return h.first == voice; });
  const int v = voices_[static_cast<size_t>(voice)];
  return v >= 0 && to_->IsPlaying(v, now);
}

void LateAudio::SetMasterVolume(float volume) {
  master_ = volume;
  if (to_) to_->SetMasterVolume(volume);
}

}  // namespace host
