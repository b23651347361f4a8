#pragma once
// Sound without a device: a voice plays for its clip's length (looping voices
// until stopped). Lengths come from the asset build's lengths.txt.
#include <map>
#include <string>
#include <unordered_map>

#include "host/platform/platform.h"

namespace host {

class ModelAudio : public AudioBackend {
 public:
  ModelAudio() { voices_.reserve(1024); }  // a long play starts no allocation with each sound
  // Reads "NAME SECONDS" lines; a missing file leaves every clip at the default.
  void LoadLengths(const std::string& path);
  void SetLength(const std::string& clip, double seconds) { lengths_[clip] = seconds; }
  double Length(const std::string& clip) const;

  int Play(const std::string& clip, bool loop, float volume, double now) override;
  void Stop(int voice) override;
  bool IsPlaying(int voice, double now) const override;

  static constexpr double kDefaultLength = 1.0;
  // Voices still kept: playing, or ended since the last clean-up.
  size_t VoiceCount() const { return voices_.size(); }

 private:
  struct Voice {
    double start = 0, length = 0;
    bool loop = false;
  };
  bool Playing(const Voice& v, double now) const { return v.loop || now < v.start + v.length; }

  std::map<std::string, double> lengths_;
  // By id; ids are never reused, so an object's old voice id cannot start
  // reporting another object's sound. Ended voices are dropped now and then,
  // so a long run keeps only the voices that are playing.
  std::unordered_map<int, Voice> voices_;
  int next_ = 0;
  size_t cleanAt_ = 64;
};

}  // namespace host
