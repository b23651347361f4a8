#pragma once
// Where an installed copy keeps its scenes, pictures and sounds.
#include <string>

namespace host {

// `../share/brickling` from the folder of the running program, when it holds
// a scene table; "" otherwise (a program in the build folder uses the build's
// own paths).
std::string InstalledDataDir();
// The same rule for a given program path (tests).
std::string InstalledDataDirFor(const std::string& program);

}  // namespace host
