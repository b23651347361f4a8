#include "host/media/model_audio.h"

#include <algorithm>
#include <climits>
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
  if (voices_.size() >= cleanAt_) {
    std::erase_if(voices_, [&](const auto& kv) { return !Playing(kv.second, now); });
    cleanAt_ = std::max<size_t>(64, voices_.size() * 2);
  }
  const int id = next_;
  next_ = next_ == INT_MAX ? 0 : next_ + 1;
  voices_[id] = {now, Length(clip), loop};
  return id;
}

void ModelAudio::Stop(int voice) { voices_.erase(voice); }

bool ModelAudio::IsPlaying(int voice, double now) const {
  auto it = voices_.find(voice);
  return it != voices_.end() && Playing(it->second, now);
}

}  // namespace host
