/*
 * Runs a settings panel whose state lives in the host's kept settings, apart from the mute flag,
 * which is the host's own. The gear's button hands the parental gate a callback that opens the
 * panel. The handlers that change a setting store the new value, play a click and then redraw the
 * labels from what is now stored. Help and easy touch are read by the help layer when it starts,
 * so a layer already running keeps the values it began with.
 */
#include "game/help/grownups.h"

#include <algorithm>
#include <iterator>

#include <nlohmann/json.hpp>

#include "game/shell/ParentalGate.h"

namespace game::help {

namespace {

host::Register<GrownUpsButton> regButton("GrownUpsButton", [](auto& k) { k.Method("Ask", &GrownUpsButton::Ask); });
host::Register<GrownUps> reg("GrownUps", [](auto& k) {
  k.Method("Sound", &GrownUps::Sound)
      .Method("MusicDown", &GrownUps::MusicDown)
      .Method("MusicUp", &GrownUps::MusicUp)
      .Method("Help", &GrownUps::Help)
      .Method("Easy", &GrownUps::Easy)
      .Method("LanguageBack", &GrownUps::LanguageBack)
      .Method("LanguageOn", &GrownUps::LanguageOn)
      .Method("Save", &GrownUps::Save)
      .Method("Close", &GrownUps::Close);
});

constexpr const char* kCorner = "GrownUps";
// From 100 the steps down are 75, 50, 25 and 0.
constexpr int kMusicStep = 25;

// The corner's words in each language, its own name in its own words.
// English first, then the spoken praise's languages, the order they are picked in.
constexpr GrownUps::Words kLanguages[] = {
    {"en", "Grown-ups", "Sound", "Music", "Help", "Easy touch", "Language", "on", "off", "English", "Save this session"},
    {"de", "Erwachsene", "Ton", "Musik", "Hilfe", "Leichtes Tippen", "Sprache", "an", "aus", "Deutsch", "Sitzung speichern"},
    {"es", "Adultos", "Sonido", "Música", "Ayuda", "Toque fácil", "Idioma", "sí", "no", "Español", "Guardar la sesión"},
    {"fr", "Adultes", "Son", "Musique", "Aide", "Toucher facile", "Langue", "oui", "non", "Français", "Sauver la partie"},
    {"it", "Adulti", "Suono", "Musica", "Aiuto", "Tocco facile", "Lingua", "sì", "no", "Italiano", "Salva la sessione"},
    {"nl", "Volwassenen", "Geluid", "Muziek", "Hulp", "Makkelijk tikken", "Taal", "aan", "uit", "Nederlands", "Sessie opslaan"},
    {"pl", "Dorośli", "Dźwięk", "Muzyka", "Pomoc", "Łatwe dotykanie", "Język", "tak", "nie", "Polski", "Zapisz sesję"},
    {"pt", "Adultos", "Som", "Música", "Ajuda", "Toque fácil", "Idioma", "sim", "não", "Português", "Guardar a sessão"},
    {"sv", "Vuxna", "Ljud", "Musik", "Hjälp", "Lätt tryck", "Språk", "på", "av", "Svenska", "Spara sessionen"},
    {"tr", "Yetişkinler", "Ses", "Müzik", "Yardım", "Kolay dokunma", "Dil", "açık", "kapalı", "Türkçe", "Oturumu kaydet"},
};

// Anything but "off" counts as on, so a setting never stored is on.
bool On(const char* key) { return host::Setting(key) != "off"; }
// The kept value, always in English.
const char* Word(bool on) { return on ? "on" : "off"; }

// Unset means 100, the scene's own level; a stored number is clamped to 0 to 100. The text must
// begin with a number, as std::stoi throws otherwise.
int Music() {
  const std::string v = host::Setting("music");
  return v.empty() ? 100 : std::clamp(std::stoi(v), 0, 100);
}

// An unset or unknown code falls back to index 0, English.
int LanguageIndex() {
  const std::string lang = host::Setting("lang");
  for (int i = 0; i < static_cast<int>(std::size(kLanguages)); ++i)
    if (lang == kLanguages[i].lang) return i;
  return 0;
}

void Click() {
  if (host::TryFind("CornerClick")) host::PlaySound("CornerClick");
}

}  // namespace

void GrownUpsButton::Ask() { ParentalGate::Ask([] { GrownUps::Open(); }); }

void GrownUps::Open() {
  if (!host::TryFind(kCorner)) host::Spawn("grownups");
  const host::Vec3 cam = host::GetPosition(host::MainCamera());
  host::SetPosition(kCorner, {cam.x, cam.y, 0});
  host::SetActive(kCorner, true);
  // Only while the session is recorded (always in a page) or a recording replays.
  host::SetActive("CornerSave", host::CanSaveRecording());
  // The labels get their words and values only in Refresh, so each opening needs one.
  if (auto* g = host::GetComponent<GrownUps>(kCorner)) g->Refresh();
  host::TraceEvent("grownups", {{"op", "open"}});
}

void GrownUps::Update() {
  if (host::BackKeyReleased()) Close();
}

// The reference points into the constant table, so it stays valid for the whole run.
const GrownUps::Words& GrownUps::For(std::string_view lang) {
  for (const Words& w : kLanguages)
    if (lang == w.lang) return w;
  return kLanguages[0];
}

void GrownUps::Refresh() {
  const Words& w = kLanguages[LanguageIndex()];
  const auto said = [&w](bool on) { return on ? w.on : w.off; };
  host::SetText("CornerTitle", w.title);
  host::SetText("CornerSaveLabel", w.save);
  host::SetText("CornerSoundLabel", w.sound);
  host::SetText("CornerMusicLabel", w.music);
  host::SetText("CornerHelpLabel", w.help);
  host::SetText("CornerEasyLabel", w.easy);
  host::SetText("CornerLanguageLabel", w.language);
  // Sound shows the host's live mute state, while the other values come from the kept settings.
  host::SetText("CornerSoundValue", said(!host::IsMuted()));
  host::SetText("CornerMusicValue", std::to_string(Music()) + "%");
  host::SetText("CornerHelpValue", said(On("help")));
  host::SetText("CornerEasyValue", said(On("easy-touch")));
  host::SetText("CornerLanguageValue", w.name);
}

// When muted, on is true: the sound is unmuted and "on" is kept. Otherwise it is muted and "off"
// is kept.
void GrownUps::Sound() {
  const bool on = host::IsMuted();  // switching it back on
  host::SetMuted(!on);
  host::KeepSetting("sound", Word(on));
  Click();
  Refresh();
}

void GrownUps::MusicDown() {
  // Stored before ApplyMusic, which reads the setting back. The floor holds off-step values too:
  // 10 goes to 0, not -15.
  host::KeepSetting("music", std::to_string(std::max(0, Music() - kMusicStep)));
  if (host::TryFind("BgMusic")) ApplyMusic("BgMusic");
  Click();
  Refresh();
}

void GrownUps::MusicUp() {
  host::KeepSetting("music", std::to_string(std::min(100, Music() + kMusicStep)));
  if (host::TryFind("BgMusic")) ApplyMusic("BgMusic");
  Click();
  Refresh();
}

void GrownUps::Help() {
  // With nothing stored help counts as on, so the first press keeps "off".
  host::KeepSetting("help", Word(!On("help")));
  Click();
  Refresh();
}

void GrownUps::Easy() {
  host::KeepSetting("easy-touch", Word(!On("easy-touch")));
  Click();
  Refresh();
}

void GrownUps::Language(int step) {
  const int n = static_cast<int>(std::size(kLanguages));
  // Adding n keeps the remainder from going negative: with 10 languages, a step of -1 from index 0
  // gives 9, and a step of 1 from index 9 gives 0.
  host::KeepSetting("lang", kLanguages[(LanguageIndex() + step + n) % n].lang);
  Click();
  Refresh();
}

void GrownUps::LanguageBack() { Language(-1); }
void GrownUps::LanguageOn() { Language(1); }

// No label depends on the recording, so no Refresh follows.
void GrownUps::Save() {
  host::SaveRecording();
  Click();
}

void GrownUps::Close() {
  host::SetActive(kCorner, false);
  host::TraceEvent("grownups", {{"op", "close"}});
}

void GrownUps::ApplyMusic(const host::Target& music) {
  if (host::Setting("music").empty()) return;  // as the scene has it
  // A setting of 50 gives 0.5 * 50 / 100 = 0.25.
  host::SetSoundVolume(music, kMusicVolume * static_cast<float>(Music()) / 100);
}

}  // namespace game::help
