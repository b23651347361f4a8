/*
 * Logs and destroys whatever enters the trigger, then looks its name up in a table of cracks and
 * starts the particles listed there. An object with no row in the table is destroyed all the same.
 */
#include "game/effects/CollisionScript.h"

#include <initializer_list>
#include <string>

static host::Register<CollisionScript> reg("CollisionScript");

namespace {

struct CrackParticles {
  const char* crack;
  std::initializer_list<const char*> particles;
};

// Which bursts each crack starts, in order.
const CrackParticles kCracks[] = {
    {"crack1", {"crackParticle1", "crackParticle2"}},
    {"crack2", {"crackParticle3", "crackParticle4", "crackParticle5"}},
    {"crack3", {"crackParticle6"}},
    {"crack4", {"crackParticle7", "crackParticle8"}},
    {"crack5", {"crackParticle9"}},
    {"crack6", {"crackParticle10", "crackParticle11", "crackParticle12"}},
    {"crack7", {"crackParticle13", "crackParticle14"}},
    {"crack8", {"crackParticle15"}},
    {"crack9", {"crackParticle16"}},
    {"crack10", {"crackParticle17", "crackParticle18"}},
    {"crack11", {"crackParticle19", "crackParticle20"}},
};

void PlayIfIdle(const char* name) {
  if (!host::IsParticlesPlaying(name)) host::PlayParticles(name);
}

}  // namespace

void CollisionScript::OnTriggerEnter2D(host::Object& other) {
  host::Log("Trigger " + host::NameOf(object()));
  const std::string name = host::NameOf(other);
  host::Log("Trigger " + name);
  host::DestroyObject(other);  // gone at the end of the frame
  for (const CrackParticles& c : kCracks) {
    // The whole name must match, so "crack10" does not stop at the "crack1" row.
    if (name != c.crack) continue;
    if (name == "crack1") host::Log("crack1*******");
    // Serves only to place the "crack2" log line after the first burst: crackParticle3, the log,
    // then crackParticle4 and crackParticle5.
    bool first = true;
    for (const char* p : c.particles) {
      PlayIfIdle(p);
      if (first && name == "crack2") host::Log("crack2");
      first = false;
    }
    // Each crack has one row, so no later row could match.
    return;
  }
}
