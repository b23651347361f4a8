#pragma once
// Stand-ins for the stages whose own scripts have not landed yet. Each one runs
// its stage's ending one second after start, so the whole chain of scenes can be
// walked, and keeps the advert calls its stage makes, so the banner and video
// requests over a walk are those of the real game. When a stage's own script
// lands, its registration goes. No class takes a stage's own name here, so a
// real stage class can never meet a stand-in of the same name in one program.
#include <string>

#include "game/ads/VoAdsManager.h"
#include "game/shell/stage_skeleton.h"
#include "host/api.h"

namespace game {

// What a stand-in keeps of its stage besides the shared ending.
struct StandinDepartures {
  bool hideBannerAtStart = false;  // the plastering and toppings stages
  bool videoBeforeReward = false;  // the painting stage's next1
};

constexpr StandinDepartures DeparturesOf(int stage) {
  StandinDepartures d;
  d.hideBannerAtStart = stage == 8 || stage == 10;
  d.videoBeforeReward = stage == 9;
  return d;
}

template <int N>
class StandinStage : public host::Behaviour {
 public:
  void Start() override {
    if (DeparturesOf(N).hideBannerAtStart) VoAdsManager::HideBanner();
    Schedule("Step20", 1);
  }
  void Update() override { host::SetLandscapeLeft(); }

  void Step20() { SkeletonStep20(*this, Ending()); }
  void next1() {
    if (DeparturesOf(N).videoBeforeReward) VoAdsManager::ShowVideoAd();
    SkeletonNext1(*this, Ending());
  }

 private:
  template <class T>
  friend void DescribeSkeleton(host::KindBuilder<T>& k);

  void particles() { SkeletonParticles(Ending()); }
  void play() { SkeletonPlay(Ending()); }
  static const StageEnding& Ending() {
    static const StageEnding& e = EndingOf("scene" + std::to_string(N));
    return e;
  }
};

}  // namespace game
