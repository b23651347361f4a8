#pragma once
// Animators: named states, each a clip of keyframes on the object and its
// children, with events that call a method by name on the object's behaviours.
#include <random>

#include "host/core/world.h"

namespace host {

void CaptureDefaultPose(World& w, Object& o);
void RestoreDefaultPose(World& w, Object& o);
void PlayState(World& w, Object& o, const std::string& state);  // throws HostError if unknown
// Advances one animator by dt; events whose time is passed are called in order.
void StepAnimator(World& w, Object& o, float dt);

// Particles: bursts and looping emitters. Their draws come from a generator of
// their own, so they never move the game's RandomRange sequence.
void StartParticles(ParticleSystem& p);
// At most kMaxParticles live in one system; a burst past it makes fewer.
void StepParticles(ParticleSystem& p, Vec3 origin, float dt, std::mt19937_64& rng);

}  // namespace host
