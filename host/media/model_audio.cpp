/*
 * Models playback by arithmetic on the caller's clock: loading fills a map of clip lengths, Play
 * records a voice's start and length, and IsPlaying compares `now` with their sum.
 */
#include "host/media/model_audio.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <fstream>

namespace host {

void ModelAudio::LoadLengths(const std::string& path) {
  // Read on every start: parsed in place, not through a string stream a line.
  std::ifstream in(path);
  std::string line;
  constexpr const char* kBlank = " \t\r\n\v\f";
  while (std::getline(in, line)) {
    const size_t nameAt = line.find_first_not_of(kBlank);
    if (nameAt == std::string::npos) continue;
    const size_t nameEnd = line.find_first_of(kBlank, nameAt);
    const size_t numberAt = nameEnd == std::string::npos ? nameEnd : line.find_first_not_of(kBlank, nameEnd);
    if (numberAt == std::string::npos) continue;
    // The file is written by the asset build in the C locale, which this
    // program never leaves.
    const char* number = line.c_str() + numberAt;
    char* stop = nullptr;
    const double s = std::strtod(number, &stop);
    // With no number to read, strtod leaves stop at number; such a line, or a negative or
    // non-finite value, is skipped and any earlier length stands. A repeated name takes its last
    // valid line.
    if (stop != number && std::isfinite(s) && s >= 0) lengths_[line.substr(nameAt, nameEnd - nameAt)] = s;
  }
}

double ModelAudio::Length(const std::string& clip) const {
  auto it = lengths_.find(clip);
  return it == lengths_.end() ? kDefaultLength : it->second;
}

int ModelAudio::Play(const std::string& clip, bool loop, float, double now) {
  if (voices_.size() >= cleanAt_) {
    std::erase_if(voices_, [&](const Voice& v) { return !Playing(v, now); });
    // Waiting for twice the survivors keeps sweeps rare: 100 still playing put the next at 200
    // voices, 10 at 64.
    cleanAt_ = std::max<size_t>(64, voices_.size() * 2);
  }
  const int id = next_;
  // Wraps before the int overflows, so no id is negative or equals -1, which means no voice.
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

void ModelAudio::LoadLengthsFor(const std::string& mediaDir, const std::string& lang) {
  LoadLengths(mediaDir + "/sounds/lengths.txt");
  // Read second, so a language's length replaces the built one of the same name.
  if (!lang.empty()) LoadLengths(mediaDir + "/sounds/lang/" + lang + "/lengths.txt");
}

}  // namespace host
