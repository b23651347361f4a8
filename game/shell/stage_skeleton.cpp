#include "game/shell/stage_skeleton.h"

namespace game {

void StageScript::Update() { host::SetLandscapeLeft(); }

void StageScript::Step20() {
  host::Log(ending_->log);
  // The stage is done: the next one's pictures decode while "next" comes in
  // and waits for a tap, so that its first frame does not wait for them.
  if (ending_->loadsNext) host::PreloadStage(host::BuildIndex() + 1);
  Schedule(ending_->then, 1);
}

void StageScript::next1() {
  particles();
  using host::Ease;
  Move("next", {.x = ending_->next.x, .y = ending_->next.y}, {.t = 1, .ease = Ease::OutBounce});
  Scale("next", {.x = 1.1f, .y = 1.1f}, {.t = 0.5f, .ease = Ease::InBounce, .loop = host::Loop::PingPong});
}

void StageScript::particles() {
  host::PlaySound(ending_->rewardSound);
  host::PlayParticles(ending_->rewardParticles);
}

void StageScript::play() {
  if (ending_->loadsNext) host::LoadStage(host::BuildIndex() + 1);
}

}  // namespace game
