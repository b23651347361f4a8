#pragma once
// The grown-ups' corner, behind the parental gate from the menu's gear: sound
// on or off, music volume, help on or off, easy touch on or off, language.
// These (and only these) are kept between runs (host::KeepSetting).
#include <string>
#include <string_view>

#include "host/api.h"

namespace game::help {

// The menu's gear: asks the gate, then opens the corner.
class GrownUpsButton : public host::Behaviour {
 public:
  void Ask();
};

class GrownUps : public host::Behaviour {
 public:
  // Spawns the corner (once a scene) over the camera, showing the settings.
  static void Open();

  void Update() override;
  void Sound();
  void MusicDown();
  void MusicUp();
  void Help();
  void Easy();
  void LanguageBack();
  void LanguageOn();
  void Save();  // the session's recording, as a download
  void Close();

  // The music's volume for the kept setting (0 to 100 per cent of the scene's).
  static void ApplyMusic(const host::Target& music);
  static constexpr float kMusicVolume = 0.5f;  // the scenes' music volume at 100 per cent

  // What the corner says, in the grown-up's language (the "lang" setting).
  struct Words {
    const char* lang;
    const char* title;
    const char* sound;
    const char* music;
    const char* help;
    const char* easy;
    const char* language;
    const char* on;
    const char* off;
    const char* name;  // the language's own name
    const char* save;  // the page's button that saves the session
  };
  // The words for a two-letter code; English for an unknown one.
  static const Words& For(std::string_view lang);

 private:
  void Refresh();
  void Language(int step);
};

}  // namespace game::help
