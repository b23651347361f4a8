#include "host/media/model_audio.h"

#include <fstream>
#include <sstream>

namespace host {

void ModelAudio::LoadLengths(const std::string& path) {
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream ls(line);
    std::string name;
    double s;
    if (ls >> name >> s && s >= 0) lengths_[name] = s;
  }
}

double ModelAudio::Length(const std::string& clip) const {
  auto it = lengths_.find(clip);
  return it == lengths_.end() ? kDefaultLength : it->second;
}

int ModelAudio::Play(const std::string& clip, bool loop, float, double now) {
  // Voices are never reused, so an object's old voice id cannot start
  // reporting another object's sound.
  voices_.push_back({now, Length(clip), loop, false});
  return static_cast<int>(voices_.size() - 1);
}

void ModelAudio::Stop(int voice) {
  if (voice >= 0 && static_cast<size_t>(voice) < voices_.size()) voices_[static_cast<size_t>(voice)].stopped = true;
}

bool ModelAudio::IsPlaying(int voice, double now) const {
  if (voice < 0 || static_cast<size_t>(voice) >= voices_.size()) return false;
  const Voice& v = voices_[static_cast<size_t>(voice)];
  if (v.stopped) return false;
  return v.loop || now < v.start + v.length;
}

}  // namespace host
