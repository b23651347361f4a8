#include "game/shell/loading.h"
#include "game/shell/build_indices.h"

#include "game/ads/VoAdsManager.h"

namespace {
host::Register<loading> reg("loading", loading::Describe);
}

void loading::Describe(host::KindBuilder<loading>& k) { k.Field("slider", &loading::slider); }

void loading::Start() {
  host::SetCameraAspect(1.5f);
  // The first stage's pictures decode while the bar fills.
  host::PreloadStage(game::kFirstStageIndex);
}

void loading::Update() {
  host::SetLandscapeLeft();
  // A step per frame, not per second: a slower device waits longer.
  host::SetProgress(slider, host::GetProgress(slider) + 0.006f);
  if (host::GetProgress(slider) >= 1) {
    VoAdsManager::ShowInterstitial();
    host::LoadStage(game::kFirstStageIndex);
  }
}
