#pragma once
// Animators: named states, each a clip of keyframes on the object and its
// children, with events that call a method by name on the object's behaviours.
#include "host/core/fast_random.h"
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
void StepParticles(ParticleSystem& p, Vec3 origin, float dt, FastRandom& rng);

}  // namespace host
