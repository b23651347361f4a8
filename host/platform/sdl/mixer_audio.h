#pragma once
// Sound through SDL2_mixer: one chunk per clip (NAME.wav, else NAME.ogg, from
// the built sounds folder), one mixer channel per playing voice. A looping
// clip (the tune) streams from its file as the mixer's music while no other
// does, rather than being held decoded.
#include <SDL2/SDL_mixer.h>

#include <string>
#include <unordered_map>
#include <vector>

#include "host/platform/platform.h"

namespace host {

struct MixLibrary;

class MixerAudio : public AudioBackend {
 public:
  MixerAudio() = default;
  ~MixerAudio() override;
  MixerAudio(const MixerAudio&) = delete;
  MixerAudio& operator=(const MixerAudio&) = delete;

  // Opens the audio device; false (with the reason) when there is none.
  bool Open(const std::string& soundsDir, std::string& error);

  int Play(const std::string& clip, bool loop, float volume, double now) override;
  void Stop(int voice) override;
  bool IsPlaying(int voice, double now) const override;
  void SetMasterVolume(float volume) override;
  // Clips found in lang/CODE/ beside the others are played in their place.
  void SetLanguage(const std::string& code) {
    lang_ = code;
    chunks_.clear();  // nothing is loaded before the run starts; keep it simple
  }

  // Frees the decoded clips longer than a short effect that no channel is
  // playing, so a stage's spoken lines are not held for the rest of the game;
  // one played again is read again.
  void DropLongClips();

  static constexpr int kChannels = 32;
  static constexpr Uint32 kLongClipBytes = 256 << 10;  // about 1.5 s at the device's rate

 private:
  Mix_Chunk* Chunk(const std::string& clip);
  // The clip's first file `load` takes: the language's, then the shared one.
  // `unreadable` gets the first file there that `load` refused, with why.
  template <class T>
  T* Load(const std::string& clip, T* (*load)(const char*), std::string* unreadable = nullptr) const;
  // Starts `clip` as the music at channel volume `volume`; false when music
  // plays already or the clip cannot stream.
  bool Stream(const std::string& clip, int volume);
  int MusicVolume() const;
  int ChannelOf(int voice) const;

  const MixLibrary* mix_ = nullptr;  // SDL2_mixer's functions, once Open found them
  std::string dir_;
  bool open_ = false;
  float master_ = 1;
  std::string lang_;
  std::unordered_map<std::string, Mix_Chunk*> chunks_;  // null: missing, reported once
  Mix_Music* music_ = nullptr;  // the last tune streamed, kept for its next loop
  std::string musicClip_;
  int musicVoice_ = -1;   // the voice playing it, while one does
  int musicVolume_ = 0;   // its channel volume, before the master volume
  // Voices are never reused. A channel remembers the voice it was last given,
  // so an old voice whose channel now plays another sound reads as stopped.
  std::vector<int> voiceChannel_;  // by voice; -1: never got a channel
  std::vector<int> channelVoice_;  // by channel
};

}  // namespace host
