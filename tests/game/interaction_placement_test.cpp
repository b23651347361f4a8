#include <array>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "game/effects/ButtonEffect.h"
#include "game/stages/fitting/s10_Drag1.h"
#include "game/stages/fitting/s10_Drag2.h"
#include "game/stages/fitting/s11_Drag1.h"
#include "game/stages/fitting/s11_Drag2.h"
#include "game/stages/fitting/s11_Drag3.h"
#include "game/stages/fitting/s11_Drag4.h"
#include "game/stages/structure/s4_Drag2.h"
#include "game/stages/fitting/s6_Drag1.h"
#include "game/stages/fitting/s7_Drag1.h"
#include "tests/game/interaction_fixture.h"

using fixture::ExpectVec;
using fixture::Stage;
using host::Vec3;

namespace {

// Stands in for a stage script on the object named after the stage: records
// each step the drags call, with the rewards already playing at that moment.
constexpr std::array kStageMethods = {"MoveIn",      "Move1",           "Move2",       "Move3",
                                      "Move4",       "KandiButtonTrue", "CameraMove3", "CameraMove4",
                                      "CameraMove5", "CameraMove6",     "BaltiOut"};

struct StageCall {
  std::string method;
  std::vector<std::string> playing;
};

struct StageProbe : host::Behaviour {
  static inline std::vector<StageCall> calls;
  template <size_t I>
  void Step() {
    calls.push_back({kStageMethods[I], fixture::PlayingRewards()});
  }
};

template <size_t... I>
void DescribeProbe(host::KindBuilder<StageProbe>& k, std::index_sequence<I...>) {
  (k.Method(kStageMethods[I], &StageProbe::Step<I>), ...);
}

static host::Register<StageProbe> probeReg("probe_placement_stage", [](auto& k) {
  DescribeProbe(k, std::make_index_sequence<kStageMethods.size()>{});
});

// The slot sits in a parent moved by (1, -1), so its local and world places differ.
constexpr Vec3 kSlotLocal{2, 2.5f, 0};
constexpr Vec3 kSlot{3, 1.5f, 0};

struct Piece {
  std::string stage;  // object carrying the probe; empty: none
  std::string piece;
  Vec3 at{-4, -2, 0};
  bool script = true;  // the stage object carries the probe
};

// A scene with one piece and its slot, the stage object, the batch hints and a
// few mortar layers; the drag is attached at run time, as the stages do.
std::unique_ptr<Stage> PlacementScene(const Piece& p, const std::string& kind) {
  std::string objects = R"([
    {"name": "house", "position": [1, -1], "children": [
      {"name": ")" + p.piece +
                        R"(a", "position": [2, 2.5], "sprite": {"order": 55, "color": [1, 1, 1, 0]}}]},
    {"name": ")" + p.piece +
                        R"(", "position": [)" + std::to_string(p.at.x) + "," + std::to_string(p.at.y) +
                        R"(], "sprite": {"order": 60}, "collider": {"size": [1, 1, 1]}},
    {"name": "Arrow1", "sprite": {}}, {"name": "Arrow2", "sprite": {}},
    {"name": "Arrow3", "sprite": {}}, {"name": "Arrow4", "sprite": {}},
    {"name": "Layer3", "sprite": {}}, {"name": "Layer12", "sprite": {}})";
  if (!p.stage.empty())
    objects +=
        R"(, {"name": ")" + p.stage + R"(", "behaviours": [)" + (p.script ? R"("probe_placement_stage")" : "") + "]}";
  objects += "]";
  auto s = std::make_unique<Stage>(fixture::DragScene(objects));
  StageProbe::calls.clear();
  GameManager::Instance()->count = 12;  // the wall course being built
  host::AttachComponent(p.piece, kind);
  s->Frame();  // start record
  return s;
}

game::ToolDragCore* DragOn(const std::string& piece, const std::string& kind) {
  return dynamic_cast<game::ToolDragCore*>(host::GetComponent(piece, kind));
}

struct Member {
  const char* kind;
  const char* stage;
  const char* piece;
  const char* hint;  // null: none
  const char* method;
  const char* sound;
  const char* particles;
  bool rewardFirst;
  std::function<int&()> count;
};

const Member kMembers[] = {
    {"s4_Drag2", "scene4", "wall3", nullptr, "CameraMove3", "didsound", "Hit2", true,
     []() -> int& { return s4_Drag2::count; }},
    {"s6_Drag1", "scene6", "b6", "Arrow1", "MoveIn", "funtasticsound", "spiral2", false,
     []() -> int& { return s6_Drag1::count; }},
    {"s7_Drag1", "scene7", "b5", "Arrow1", "MoveIn", "niceworksound", "Hit5", false,
     []() -> int& { return s7_Drag1::count; }},
    {"s10_Drag1", "scene10", "top3", "Arrow1", "Move1", "supersound", "spiral3", false,
     []() -> int& { return s10_Drag1::count; }},
    {"s10_Drag2", "scene10", "top15", "Arrow2", "Move2", "funtasticsound", "spiral4", false,
     []() -> int& { return s10_Drag2::count; }},
    {"s11_Drag1", "scene11", "window2", "Arrow1", "Move1", "coolsound", "Hit4", false,
     []() -> int& { return s11_Drag1::count; }},
    {"s11_Drag2", "scene11", "window6", "Arrow2", "Move2", "coolsound", "spiral4", false,
     []() -> int& { return s11_Drag2::count; }},
    {"s11_Drag3", "scene11", "window7", "Arrow3", "Move3", "bestsound", "spiral2", false,
     []() -> int& { return s11_Drag3::count; }},
    {"s11_Drag4", "scene11", "window17", "Arrow4", "Move4", "supersound", "spiral5", false,
     []() -> int& { return s11_Drag4::count; }},
};

// Picked up, dragged over the slot and placed there without letting go.
TEST(PlacementDrags, EachMemberPlacesDuringTheDragRewardsAndTellsItsStage) {
  for (const Member& m : kMembers) {
    SCOPED_TRACE(m.kind);
    m.count() = 5;  // left over from an earlier batch
    auto s = PlacementScene({m.stage, m.piece}, m.kind);
    EXPECT_EQ(m.count(), 0);
    game::ToolDragCore* drag = DragOn(m.piece, m.kind);
    ASSERT_NE(drag, nullptr);
    ExpectVec(drag->pos, {-4, -2, 0});
    EXPECT_EQ(drag->sortOrder, 60);
    int downs = 0, moves = 0;
    drag->ActionDownEvent.Subscribe(game::Callback::Of([&] { ++downs; }));
    drag->ActionMoveEvent.Subscribe(game::Callback::Of([&] { ++moves; }));

    s->Press({-4, -2, 0});
    s->Frame();
    EXPECT_FLOAT_EQ(s->Alpha(std::string(m.piece) + "a"), 0.3f);
    EXPECT_EQ(host::GetSortingOrder(m.piece), 200);
    EXPECT_TRUE(host::IsSoundPlaying("click"));
    if (m.hint) {
      EXPECT_EQ(s->Alpha(m.hint), 0);
    }
    EXPECT_EQ(s->Alpha("Arrow"), 1);
    EXPECT_EQ(downs, 1);

    s->MoveTo({0, 0, 0});
    s->Frame();
    EXPECT_TRUE(StageProbe::calls.empty());
    s->MoveTo(kSlot + Vec3{0.2f, -0.2f, 0});
    s->Frame();
    ASSERT_EQ(StageProbe::calls.size(), 1u);
    EXPECT_EQ(StageProbe::calls[0].method, m.method);
    // Wall pieces reward before they tell the stage; the others after.
    std::vector<std::string> before;
    if (m.rewardFirst) before = {m.sound, m.particles};
    EXPECT_EQ(StageProbe::calls[0].playing, before);
    EXPECT_EQ(fixture::PlayingRewards(), (std::vector<std::string>{m.sound, m.particles}));
    EXPECT_EQ(moves, 2);  // raised on the frame of the placement too
    EXPECT_EQ(m.count(), 1);

    EXPECT_EQ(host::TryFind(m.piece), nullptr);
    EXPECT_EQ(s->Alpha(std::string(m.piece) + "a"), 1);
    EXPECT_EQ(s->Alpha("Arrow"), 0);
    if (m.hint) {
      EXPECT_EQ(s->Alpha(m.hint), 0);
    }
    EXPECT_EQ(s->Alpha("Layer12"), m.rewardFirst ? 0 : 1);
    EXPECT_EQ(s->Alpha("Layer3"), 1);

    // The gesture's pointer up finds nobody.
    s->Release();
    s->Frame();
    EXPECT_EQ(s->platform.cursorShown, 0);
    EXPECT_EQ(StageProbe::calls.size(), 1u);
    EXPECT_TRUE(s->diags.empty()) << s->diags.front();
  }
}

// A name missing from the reward list: the batch drags still tell the stage and
// remove the piece; the wall drag only hides the layer and the arrow.
TEST(PlacementDrags, APieceWithoutARewardEntry) {
  struct Case {
    const char* kind;
    const char* stage;
    bool told;
  };
  for (Case c : {Case{"s6_Drag1", "scene6", true}, Case{"s4_Drag2", "scene4", false}}) {
    SCOPED_TRACE(c.kind);
    auto s = PlacementScene({c.stage, "extra", kSlot + Vec3{0.1f, 0.1f, 0}}, c.kind);
    s->Press(kSlot + Vec3{0.1f, 0.1f, 0});
    s->Frame(2);
    EXPECT_EQ(StageProbe::calls.size(), c.told ? 1u : 0u);
    EXPECT_TRUE(fixture::PlayingRewards().empty());
    EXPECT_EQ(host::TryFind("extra") == nullptr, c.told);
    EXPECT_EQ(s->Alpha("extraa"), 1);
    EXPECT_EQ(s->Alpha("Layer12"), c.told ? 1 : 0);
    if (!c.told) {
      EXPECT_EQ(s->CountOf("extra", c.kind), 0);
      EXPECT_EQ(s->Alpha("extra"), 0);
      EXPECT_EQ(host::GetSortingOrder("extra"), 0);
    }
    EXPECT_TRUE(s->diags.empty());
  }
}

// Centres strictly within 0.4 on both axes; a still press tests in every frame.
TEST(PlacementDrags, PlacedOnlyStrictlyWithinReachOfTheSlot) {
  struct Case {
    float dx, dy;
    bool placed;
  };
  const Case cases[] = {
      {0.4f, 0, false},       {-0.4f, 0, false},    {0, 0.4f, false},       {0, -0.4f, false},     {0.39f, 0.4f, false},
      {-0.4f, -0.39f, false}, {0.39f, 0.39f, true}, {-0.39f, -0.39f, true}, {0.39f, -0.39f, true}, {0, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.dx << ", " << c.dy);
    auto s = PlacementScene({"scene6", "b2"}, "s6_Drag1");
    const Vec3 slot = host::GetPosition("b2a");
    const Vec3 at{slot.x + c.dx, slot.y + c.dy, 0};
    host::SetPosition("b2", at);
    s->Press(at);
    s->Frame(4);
    EXPECT_EQ(StageProbe::calls.size(), c.placed ? 1u : 0u);
    EXPECT_EQ(host::TryFind("b2") == nullptr, c.placed);
    if (!c.placed) {
      // Held all along, right where it was.
      EXPECT_EQ(host::GetPosition("b2"), at);
      EXPECT_FLOAT_EQ(s->Alpha("b2a"), 0.3f);
    }
  }
}

TEST(PlacementDrags, LetGoElsewhereThePieceJumpsBackAndCanBeTakenAgain) {
  auto s = PlacementScene({"scene10", "top9"}, "s10_Drag2");
  host::AttachComponent<ButtonEffect>("top9");  // an attention tween, as stage 4 adds
  int ups = 0;
  DragOn("top9", "s10_Drag2")->ActionUpEvent.Subscribe(game::Callback::Of([&] { ++ups; }));
  s->Frame();
  const float rocking = host::GetRotation("top9").z;
  s->Press({-3.8f, -2.1f, 0});
  s->Frame();
  s->MoveTo({0.5f, 2.5f, 0});
  s->Frame(3);
  EXPECT_NE(host::GetPosition("top9").x, -4);
  const float held = host::GetRotation("top9").z;
  s->Frame(5);
  EXPECT_EQ(host::GetRotation("top9").z, held);  // the wobble stands still while held
  EXPECT_EQ(held, rocking);                      // still from the frame of the down on

  s->Release();
  s->Frame();
  EXPECT_EQ(host::GetPosition("top9"), (Vec3{-4, -2, 0}));  // at once, no tween
  EXPECT_EQ(host::GetSortingOrder("top9"), 60);
  EXPECT_EQ(s->Alpha("top9a"), 0);
  EXPECT_EQ(s->Alpha("Arrow"), 0);
  EXPECT_EQ(s->Alpha("Arrow2"), 1);
  EXPECT_EQ(s->platform.cursorShown, 1);
  EXPECT_EQ(ups, 1);
  EXPECT_NE(host::GetRotation("top9").z, held);  // rocking again
  EXPECT_TRUE(StageProbe::calls.empty());

  s->Press({-4, -2, 0});
  s->Frame();
  EXPECT_FLOAT_EQ(s->Alpha("top9a"), 0.3f);
  EXPECT_EQ(s->Alpha("Arrow2"), 0);
  EXPECT_TRUE(s->diags.empty());
}

TEST(PlacementDrags, HintArrowBobsFromTheSlotsLocalPlacePlusThreeQuarters) {
  auto s = PlacementScene({"scene11", "window12"}, "s11_Drag4");
  // The arrow still bobs where an earlier step put it; that bob must not carry
  // it off in the rest of the frame of the press.
  host::SetPosition("Arrow", {7, 3, 3});
  host::AttachComponent("Arrow", "LeftArrowEffect");
  s->Frame(3);
  s->Press({-4, -2, 0});
  s->Frame();
  const Vec3 arrow{kSlotLocal.x, kSlotLocal.y + 0.75f, 0};
  ExpectVec(host::GetPosition("Arrow"), arrow, 0);
  EXPECT_EQ(s->CountOf("Arrow", "DownArrowEffect"), 1);
  EXPECT_EQ(s->CountOf("Arrow", "LeftArrowEffect"), 0);
  s->Frame(30);  // half a second of bob: 0.2 below
  ExpectVec(host::GetPosition("Arrow"), arrow - Vec3{0, 0.2f, 0}, 1e-3f);
}

// A stage object or step that is not there ends the drag step with one
// diagnostic: the piece shows placed, but no reward and no removal follow.
TEST(PlacementDrags, AMissingStageEndsTheStepWithOneDiagnostic) {
  struct Case {
    const char* name;
    Piece piece;
  };
  const Case cases[] = {
      {"no stage object", {"", "b1", kSlot}},
      {"no stage script", {"scene7", "b1", kSlot, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto s = PlacementScene(c.piece, "s7_Drag1");
    s->Press(kSlot);
    s->Frame(2);
    ASSERT_EQ(s->diags.size(), 1u);
    EXPECT_NE(s->diags[0].find("scene7"), std::string::npos) << s->diags[0];
    EXPECT_TRUE(fixture::PlayingRewards().empty());
    EXPECT_NE(host::TryFind("b1"), nullptr);
    EXPECT_EQ(s->CountOf("b1", "s7_Drag1"), 0);
    EXPECT_EQ(s->Alpha("b1a"), 1);
    EXPECT_EQ(s7_Drag1::count, 1);
  }
}

}  // namespace
