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
    std::erase_if(voices_, [&](const Voice& v) { return !Playing(v, now); });
    cleanAt_ = std::max<size_t>(64, voices_.size() * 2);
  }
  const int id = next_;
  next_ = next_ == INT_MAX ? 0 : next_ + 1;
  voices_.push_back({id, now, Length(clip), loop});
  return id;
}

const ModelAudio::Voice* ModelAudio::Find(int id) const {
  for (const Voice& v : voices_)
    if (v.id == id) return &v;
  return nullptr;
}

void ModelAudio::Stop(int voice) {
  std::erase_if(voices_, [&](const Voice& v) { return v.id == voice; });
}

bool ModelAudio::IsPlaying(int voice, double now) const {
  const Voice* v = Find(voice);
  return v && Playing(*v, now);
}

}  // namespace host
