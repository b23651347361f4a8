#include "game/shell/MuteButton.h"

namespace {
host::Register<MuteButton> reg("MuteButton", MuteButton::Describe);
}

void MuteButton::Describe(host::KindBuilder<MuteButton>& k) { k.Method("Toggle", &MuteButton::Toggle); }

// Every frame, so the M key's toggle shows here too.
void MuteButton::Update() { host::SetSprite(object(), host::IsMuted() ? "speaker_off" : "speaker_on"); }

void MuteButton::Toggle() { host::SetMuted(!host::IsMuted()); }
