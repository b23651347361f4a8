#include "host/platform/sdl/mixer_audio.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>
#include <fstream>

#include "host/core/boundary.h"
#include "host/platform/sdl/browser.h"
#include "host/platform/sdl/late_library.h"

namespace host {

// SDL2_mixer and the decoders it brings (a dozen libraries) are loaded when
// the sound first opens, with the second frame: the window's first frame
// neither waits for them nor holds their memory. A page links them in.
#define BRICKLING_MIX_FUNCTIONS(X) \
  X(OpenAudio) X(CloseAudio) X(Init) X(MasterVolume) X(AllocateChannels) X(LoadWAV) X(FreeChunk) X(PlayChannel) \
  X(HaltChannel) X(Volume) X(Playing) X(GetChunk) X(LoadMUS) X(FreeMusic) X(PlayMusic) X(HaltMusic) X(VolumeMusic) X(PlayingMusic)

struct MixLibrary {
#define BRICKLING_MIX_FIELD(name) decltype(&Mix_##name) name = nullptr;
  BRICKLING_MIX_FUNCTIONS(BRICKLING_MIX_FIELD)
#undef BRICKLING_MIX_FIELD
};

namespace {

// Null (with why) when the library or one of its functions is missing.
const MixLibrary* Mixer(std::string& error) {
  static MixLibrary l;
  static const std::string failure = [] {
#define BRICKLING_MIX_BIND(name) BRICKLING_LATE(l, Mix_, name),
    return OpenLateLibrary("libSDL2_mixer-2.0.so.0", "the sound mixer", {BRICKLING_MIX_FUNCTIONS(BRICKLING_MIX_BIND)});
#undef BRICKLING_MIX_BIND
  }();
  error = failure;
  return failure.empty() ? &l : nullptr;
}

}  // namespace

MixerAudio::~MixerAudio() {
  if (!open_) return;
  mix_->HaltMusic();
  if (music_) mix_->FreeMusic(music_);
  mix_->HaltChannel(-1);
  for (auto& [name, c] : chunks_)
    if (c) mix_->FreeChunk(c);
  mix_->CloseAudio();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool MixerAudio::Open(const std::string& soundsDir, std::string& error) {
  dir_ = soundsDir;
  if (!(mix_ = Mixer(error))) return false;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    error = SDL_GetError();
    return false;
  }
  if (mix_->OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
    error = Mix_GetError();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  mix_->Init(MIX_INIT_OGG);
  open_ = true;
  mix_->MasterVolume(static_cast<int>(std::lround(master_ * MIX_MAX_VOLUME)));
  channelVoice_.assign(static_cast<size_t>(mix_->AllocateChannels(kChannels)), -1);
  return true;
}

template <class T>
T* MixerAudio::Load(const std::string& clip, T* (*load)(const char*), std::string* unreadable) const {
  for (const std::string& folder : {lang_.empty() ? std::string() : dir_ + "/lang/" + lang_, dir_}) {
    for (const char* ext : {".wav", ".ogg"}) {
      if (folder.empty()) break;
      std::string path = folder + "/" + clip + ext;
      if (!std::ifstream(path).good()) continue;
      if (T* loaded = load(path.c_str())) return loaded;
      // A file that is there but broken is not missing: say what the decoder said.
      if (unreadable && unreadable->empty()) *unreadable = path + ": " + Mix_GetError();
    }
  }
  return nullptr;
}

Mix_Chunk* MixerAudio::Chunk(const std::string& clip) {
  auto it = chunks_.find(clip);
  if (it != chunks_.end()) return it->second;
  std::string unreadable;
  Mix_Chunk* c = Load(clip, mix_->LoadWAV, &unreadable);
  if (!c && !unreadable.empty())
    Diag("sound \"" + clip + "\" cannot be read (" + unreadable + "); it stays silent");
  else if (!c)
    Diag("sound \"" + clip + "\" is missing (" + dir_ + "/" + clip + ".wav); it stays silent");
  chunks_.emplace(clip, c);
  return c;
}

void MixerAudio::DropLongClips() {
  if (!open_) return;
  for (auto it = chunks_.begin(); it != chunks_.end();) {
    Mix_Chunk* c = it->second;
    bool playing = false;
    for (int ch = 0; c && ch < kChannels && !playing; ++ch) playing = mix_->Playing(ch) && mix_->GetChunk(ch) == c;
    if (!c || c->alen <= kLongClipBytes || playing) {
      ++it;
      continue;
    }
    mix_->FreeChunk(c);
    it = chunks_.erase(it);
  }
}

int MixerAudio::MusicVolume() const {
  // As the mixer weighs a channel's volume by the master volume.
  return musicVolume_ * static_cast<int>(std::lround(master_ * MIX_MAX_VOLUME)) / MIX_MAX_VOLUME;
}

bool MixerAudio::Stream(const std::string& clip, int volume) {
  if (mix_->PlayingMusic()) return false;  // one tune at a time: another loop is a chunk
  if (music_ && musicClip_ != clip) {
    mix_->FreeMusic(music_);
    music_ = nullptr;
  }
  if (!music_) {
    music_ = Load(clip, mix_->LoadMUS);
    musicClip_ = clip;
  }
  if (!music_ || mix_->PlayMusic(music_, -1) != 0) return false;
  musicVolume_ = volume;
  mix_->VolumeMusic(MusicVolume());
  return true;
}

int MixerAudio::ChannelOf(int voice) const {
  if (voice < 0 || static_cast<size_t>(voice) >= voiceChannel_.size() || voice == musicVoice_) return -1;
  int ch = voiceChannel_[static_cast<size_t>(voice)];
  if (ch < 0 || static_cast<size_t>(ch) >= channelVoice_.size()) return -1;
  return channelVoice_[static_cast<size_t>(ch)] == voice ? ch : -1;
}

int MixerAudio::Play(const std::string& clip, bool loop, float volume, double) {
  int voice = static_cast<int>(voiceChannel_.size());
  voiceChannel_.push_back(-1);
  // A page's sound waits for the first touch; a short sound held until then
  // would play late, all at once with the others. A loop (the tune) may wait.
  if (!loop && !AudioRunning()) return voice;
  const int level = static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME));
  // A loop (the tune) is streamed from its file rather than held decoded.
  if (loop && open_ && Stream(clip, level)) {
    musicVoice_ = voice;
    return voice;
  }
  Mix_Chunk* c = open_ ? Chunk(clip) : nullptr;
  if (!c) return voice;
  int ch = mix_->PlayChannel(-1, c, loop ? -1 : 0);
  if (ch < 0) return voice;  // every channel busy: this one is dropped
  if (static_cast<size_t>(ch) >= channelVoice_.size()) channelVoice_.resize(static_cast<size_t>(ch) + 1, -1);
  channelVoice_[static_cast<size_t>(ch)] = voice;
  voiceChannel_.back() = ch;
  mix_->Volume(ch, level);
  return voice;
}

void MixerAudio::Stop(int voice) {
  if (voice >= 0 && voice == musicVoice_) {
    mix_->HaltMusic();
    musicVoice_ = -1;
    return;
  }
  int ch = ChannelOf(voice);
  if (ch < 0) return;
  mix_->HaltChannel(ch);
  channelVoice_[static_cast<size_t>(ch)] = -1;
}

bool MixerAudio::IsPlaying(int voice, double) const {
  if (voice >= 0 && voice == musicVoice_) return mix_->PlayingMusic() != 0;
  int ch = ChannelOf(voice);
  return ch >= 0 && mix_->Playing(ch) != 0;
}

void MixerAudio::SetMasterVolume(float volume) {
  master_ = std::clamp(volume, 0.0f, 1.0f);
  if (!open_) return;
  mix_->MasterVolume(static_cast<int>(std::lround(master_ * MIX_MAX_VOLUME)));
  mix_->VolumeMusic(MusicVolume());  // the master volume leaves the tune alone
}

}  // namespace host
