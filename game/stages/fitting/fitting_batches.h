#pragma once
// What the fitting-out stages share: the house in the colour picked in the
// painting stage, and the batch cycle (camera pan, one piece at a time to the
// pick-up spot, drag, next piece). A stage is a plan: its pieces' name, its
// batches as rows, its ending; the interior and food stages are one batch
// without a pan.
#include <cstddef>
#include <span>
#include <string>

#include "game/shell/stage_skeleton.h"
#include "host/api.h"

namespace game {

// Switches on the house of GameManager::ColourNumber (1, 2 or 3) and off the
// other two. Any other number leaves all three as the scene has them.
void ShowChosenHouse(const host::ObjectRef& house1, const host::ObjectRef& house2, const host::ObjectRef& house3);

struct FittingBatch {
  const char* cameraStep = nullptr;  // pans the camera here first; none for a stage without pans
  host::Vec2 camera{};               // where the camera pans for this batch
  const char* pieceStep = "";        // brings the next piece in; the drag calls it on each placement
  int limit = 0;                     // number of the batch's last piece
  host::Vec2 pick{};                 // pick-up spot
  const char* completion = "";       // makes the arrived piece draggable
  const char* hint = "";             // batch hint sprite
  const char* drag = "";             // placement drag kind
};

inline constexpr std::size_t kMaxBatches = 4;

struct FittingPlan {
  const char* piece = "";                 // the pieces are this and their number: "top" -> "top1"
  std::span<const FittingBatch> batches;  // in order; numbering runs on from one to the next
  StageEnding ending;
  float flight = 0.7f;  // how a piece flies to the pick-up spot
  host::Ease flightEase = host::Ease::OutBounce;
  bool hidesBanner = false;  // at start
  bool showsHouse = false;   // on awake, the house of the chosen colour
};

// The interior and food stages: one batch, no camera pan; the pieces "b1" ..
// fly in for a second in a line to one spot; MoveIn brings each (the drag calls
// it in the frame of each placement) and addDrag1, only on arrival, shows the
// hint "Arrow1" and makes the piece draggable, so none is grabbed in flight.
constexpr FittingBatch RoomBatch(int pieces, host::Vec2 pick, const char* drag) {
  return {.pieceStep = "MoveIn", .limit = pieces, .pick = pick,
          .completion = "addDrag1", .hint = "Arrow1", .drag = drag};
}
constexpr FittingPlan RoomPlan(std::span<const FittingBatch> batch, const StageEnding& ending) {
  return {.piece = "b", .batches = batch, .ending = ending, .flight = 1.0f, .flightEase = host::Ease::Linear};
}

class FittingStage : public StageScript {
 public:
  int counter = 0;  // the piece in play; runs on across batches, 0 before the first and after the last
  host::ObjectRef house1, house2, house3;  // the house in blue, red and pink, where the plan shows it

  void Awake() override;
  void Start() override;

  // The plan's steps under the names its rows give, its fields, and the ending's steps.
  template <class T>
  static void Describe(host::KindBuilder<T>& k, const FittingPlan& plan) {
    if (plan.batches.size() > kMaxBatches) throw host::HostError("more fitting batches than the stage can publish");
    // Named types: the members are FittingStage's, the table T's.
    k.template Field<int>("counter", &T::counter);
    if (plan.showsHouse)
      k.template Field<host::ObjectRef>("house1", &T::house1)
          .template Field<host::ObjectRef>("house2", &T::house2)
          .template Field<host::ObjectRef>("house3", &T::house3);
    using Step = void (FittingStage::*)();
    const Step kCamera[] = {&FittingStage::Camera<0>, &FittingStage::Camera<1>, &FittingStage::Camera<2>,
                                       &FittingStage::Camera<3>};
    const Step kPiece[] = {&FittingStage::Piece<0>, &FittingStage::Piece<1>, &FittingStage::Piece<2>,
                                      &FittingStage::Piece<3>};
    const Step kDrag[] = {&FittingStage::Drag<0>, &FittingStage::Drag<1>, &FittingStage::Drag<2>,
                                     &FittingStage::Drag<3>};
    for (std::size_t i = 0; i < plan.batches.size(); ++i) {
      const FittingBatch& b = plan.batches[i];
      if (b.cameraStep) k.Method(b.cameraStep, kCamera[i]);
      k.Method(b.pieceStep, kPiece[i]).Method(b.completion, kDrag[i]);
    }
    StageScript::Publish(k);
  }

 protected:
  explicit FittingStage(const FittingPlan& plan) : StageScript(plan.ending), plan_(&plan) {}

 private:
  template <std::size_t K>
  void Camera() {
    CameraStep(K);
  }
  template <std::size_t K>
  void Piece() {
    PieceStep(K);
  }
  template <std::size_t K>
  void Drag() {
    DragStep(K);
  }
  // Camera step: pan to the batch, then its piece step.
  void CameraStep(std::size_t k);
  // Piece step: the next piece flies to the pick-up spot, or the batch is over.
  void PieceStep(std::size_t k);
  // Completion step: the hint shows and the piece becomes draggable.
  void DragStep(std::size_t k);
  // The step after batch k: the next batch's first, or the ending.
  const char* After(std::size_t k) const;

  const FittingPlan* plan_;
};

// host::Register for a fitting stage, from its plan.
template <class T>
class RegisterFitting {
 public:
  RegisterFitting(const std::string& name, const FittingPlan& plan)
      : reg_(name, [&plan](host::KindBuilder<T>& k) { FittingStage::Describe(k, plan); }) {}

 private:
  host::Register<T> reg_;
};

}  // namespace game
