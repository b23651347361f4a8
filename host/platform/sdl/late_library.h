#pragma once
// A library the game needs only later (the sound mixer, the text renderer),
// opened when first used so the window's first frame neither waits for it
// nor maps it: each of its functions is bound into a table of pointers. A
// page links those libraries in, and the table points straight at them.
#include <initializer_list>
#include <string>

namespace host {

struct LateSymbol {
  const char* name;
  void* slot;  // a function pointer of the table, filled from `name`
};

template <class F>
LateSymbol Late(const char* name, F*& slot) {
  static_assert(sizeof(F*) == sizeof(void*));
  return {name, &slot};
}

// Opens `file` (never closed: what it made may outlive any one user) and fills
// every slot; "" when all are bound, else why not, naming `what`.
std::string OpenLateLibrary(const char* file, const char* what, std::initializer_list<LateSymbol> symbols);

}  // namespace host

// One entry of a table: BRICKLING_LATE(table, Mix_, OpenAudio) binds
// table.OpenAudio to Mix_OpenAudio.
#ifdef __EMSCRIPTEN__
#define BRICKLING_LATE(table, prefix, name) ((table).name = &prefix##name, ::host::Late(#prefix #name, (table).name))
#else
#define BRICKLING_LATE(table, prefix, name) ::host::Late(#prefix #name, (table).name)
#endif
