#pragma once
// The placement drags: a piece is dragged until its centre comes within 0.4
// of its slot (the object named like the piece plus "a"), then it is placed
// there, rewarded and reported to the stage script. The nine drag classes
// differ only in their row (PlacementMember); the logic lives here once.
//
//   class s6_Drag1 : public game::PlacementDrag<s6_Drag1> {
//    public:
//     static const game::PlacementMember& Member();
//   };
//
// The stage script is reached through the object named after the stage
// ("scene6"): its method is called on the first live behaviour there that
// publishes it, as buttons do. A missing object or method ends the drag step
// with one diagnostic.
#include <span>
#include <string>

#include "game/interaction/drag_skeleton.h"

namespace game {

struct PlacementReward {
  const char* piece;
  const char* sound;      // audio source played on placing
  const char* particles;  // particle system played after it
  const char* method;     // wall pieces: their own stage method; others: unused
};

struct PlacementMember {
  const char* kind;         // the drag's kind name, "s6_Drag1"
  const char* stage;        // object carrying the stage script, "scene6"
  const char* batchHint;    // sprite hidden while a piece is held; null: none
  const char* stageMethod;  // called on each placement; null: per piece (wall pieces)
  std::span<const PlacementReward> rewards;
  // Wall pieces: reward first, then the piece's own method, and "Layer" + count hidden.
  bool wallPieces = false;
};

// Calls `method` on the stage script found on the object named `stage`.
void CallStageMethod(const char* stage, const char* method);

void PlacementPointerDown(host::Behaviour& self, ToolDragCore& d, const PlacementMember& m);
void PlacementPointerUp(host::Behaviour& self, ToolDragCore& d, const PlacementMember& m);
void PlaceSprites(host::Behaviour& self, int& count, const PlacementMember& m, const std::string& first_object,
                  const std::string& second_object);

template <class Self>
class PlacementDrag : public host::Behaviour, public ToolDragCore {
 public:
  static inline int count = 0;  // placements since the latest instance started; one per class

  void Start() override {
    count = 0;
    StartRecord(*this);
  }
  void OnPointerDown() override { PlacementPointerDown(*this, *this, Self::Member()); }
  void OnPointerDrag() override {
    FollowPointer(*this);
    const std::string name = host::NameOf(object());
    place_sprites(name, name + "a");
    ActionMoveEvent.Raise();
  }
  void OnPointerUp() override { PlacementPointerUp(*this, *this, Self::Member()); }

  void downArrow(float x, float y) { game::downArrow(x, y); }
  // first_object: the piece; second_object: its slot.
  void place_sprites(const std::string& first_object, const std::string& second_object) {
    PlaceSprites(*this, count, Self::Member(), first_object, second_object);
  }
};

}  // namespace game
