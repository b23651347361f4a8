#pragma once
// The grown-ups' settings kept between runs: a small JSON file of strings
// (sound, music, help, easy-touch, lang) in the user's config folder, or the
// file `--settings` names. A headless run keeps nothing unless told.
#include <map>
#include <string>

namespace host {

struct RunOptions;

// The keys kept; nothing else is read from the file or written to it.
inline constexpr const char* kKeptKeys[] = {"sound", "music", "help", "easy-touch", "lang"};

// The file a run keeps its settings in: --settings, else for a window
// $XDG_CONFIG_HOME/brickling/settings.json (or ~/.config/...); "" for none.
std::string KeptSettingsFile(const RunOptions& o);
// Reads the kept settings into `o`: what the command line gave stays.
// A missing or unreadable file keeps nothing; a bad value is skipped.
void LoadKeptSettings(RunOptions& o);
// Writes the kept keys of `settings` to `file` (its folder made if need be);
// false when it cannot.
bool WriteKeptSettings(const std::string& file, const std::map<std::string, std::string, std::less<>>& settings);

}  // namespace host
