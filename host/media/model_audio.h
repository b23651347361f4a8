#pragma once
// Sound without a device: a voice plays for its clip's length (looping voices
// until stopped). Lengths come from the asset build's lengths.txt.
#include <map>
#include <string>
#include <vector>

#include "host/platform/platform.h"

namespace host {

class ModelAudio : public AudioBackend {
 public:
  ModelAudio() { voices_.reserve(256); }  // room enough that playing a sound allocates nothing
  // Reads "NAME SECONDS" lines; a missing file leaves every clip at the default.
  void LoadLengths(const std::string& path);
  // The built sounds' lengths, then a language's own (none for "").
  void LoadLengthsFor(const std::string& mediaDir, const std::string& lang);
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
    int id = 0;
    double start = 0, length = 0;
    bool loop = false;
  };
  bool Playing(const Voice& v, double now) const { return v.loop || now < v.start + v.length; }

  std::map<std::string, double> lengths_;
  // Ids are never reused, so an object's old voice id cannot start reporting
  // another object's sound. Ended voices are dropped now and then, so a long
  // run keeps only the voices that are playing; few play at once, so a list
  // searched by id is enough, and it allocates nothing once grown.
  std::vector<Voice> voices_;
  const Voice* Find(int id) const;
  int next_ = 0;
  size_t cleanAt_ = 64;
};

}  // namespace host
