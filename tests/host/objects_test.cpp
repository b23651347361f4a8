// Objects and their transforms: SetParent keeping the world pose, lookup by
// name, objects that outlive their scene, sprite colours kept as given.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "host_fixture.h"

using namespace host;
using hosttest::HostTest;
using hosttest::kCamera;

namespace {

void ExpectNear(Vec3 got, Vec3 want, const std::string& what, float eps = 1e-4f) {
  EXPECT_NEAR(got.x, want.x, eps) << what;
  EXPECT_NEAR(got.y, want.y, eps) << what;
  EXPECT_NEAR(got.z, want.z, eps) << what;
}

class Objects : public HostTest {};

TEST_F(Objects, SetParentKeepsTheWorldPosition) {
  struct Row {
    const char* name;
    const char* parent;  // the new parent, a child of `grand`
    const char* grand;
    const char* child;   // the object to move, a root at first
  };
  const char* none = R"("position": [0, 0])";
  const Row rows[] = {
      {"moved parent", R"("position": [-1, 2, 1])", none, R"("position": [3, 1, 0])"},
      {"turned parent", R"("position": [-1, 2], "rotation": 45)", none, R"("position": [3, 1])"},
      {"scaled parent", R"("position": [-1, 2], "scale": [2, 0.5])", none, R"("position": [3, 1])"},
      {"turned and scaled parent", R"("position": [1, -2], "rotation": 30, "scale": [2, 3])", none,
       R"("position": [3, 1], "rotation": 10, "scale": [1.5, 1.5])"},
      {"turned and scaled grandparent", R"("position": [1, 1], "rotation": -20)",
       R"("position": [-2, 0], "rotation": 60, "scale": [0.5, 2])", R"("position": [4, -3, 2], "rotation": 15)"},
      {"mirrored parent", R"("position": [1, 1], "scale": [-1, 1])", none, R"("position": [-2, 3])"},
      {"child already nested", R"("position": [5, 5], "rotation": 90)", R"("rotation": 45, "scale": 2)",
       R"("position": [1, 2])"},
  };
  for (const Row& r : rows) {
    Start(std::string(R"({ "objects": [
      { "name": "grand", )") + r.grand + R"(, "children": [ { "name": "parent", )" + r.parent + R"( } ] },
      { "name": "child", )" + r.child + R"( } ]})");
    World& w = host->world();
    if (std::string(r.name) == "child already nested") w.SetParent(Obj("child"), &Obj("grand"));
    const Vec3 before = GetPosition("child");
    const Vec3 rotBefore = GetRotation("child");
    SetParent("child", "parent");
    EXPECT_EQ(Obj("child").parent(), Obj("parent").id()) << r.name;
    ExpectNear(GetPosition("child"), before, r.name);
    ExpectNear(GetRotation("child"), rotBefore, std::string(r.name) + ": world angles");
    // Moving the parent now carries the child along.
    SetPosition("parent", GetPosition("parent") + Vec3{1, 0, 0});
    ExpectNear(GetPosition("child") - before, {1, 0, 0}, std::string(r.name) + ": follows its parent");
  }
}

TEST_F(Objects, ATargetKeptPastItsObjectResolvesToNothing) {
  Start(R"({ "objects": [ { "name": "box", "sprite": {} } ] })");
  const Target kept = Obj("box");
  EXPECT_EQ(kept.TryResolve(), &Obj("box"));
  DestroyObject(kept);
  Frames(1);
  // The freed slot is taken again; the kept target does not reach the newcomer.
  host->world().Create("newcomer");
  EXPECT_EQ(kept.TryResolve(), nullptr);
  try {
    SetSpriteColor(kept, 1, 1, 1, 1);
    FAIL() << "no error for a destroyed object";
  } catch (const HostError& e) {
    EXPECT_STREQ(e.what(), "missing object (a destroyed object)");
  }
}

TEST_F(Objects, SetParentKeepsTheWorldScaleWhenAxesStayAligned) {
  Start(R"({ "objects": [ { "name": "parent", "position": [2, 0], "scale": [2, 4] },
                          { "name": "child", "position": [1, 1], "scale": [3, 2] } ]})");
  SetParent("child", "parent");
  ExpectNear(host->world().LossyScale(Obj("child")), {3, 2, 1}, "world scale");
  ExpectNear(GetLocalScale("child"), {1.5f, 0.5f, 1}, "local scale");
  ExpectNear(GetLocalPosition("child"), {-0.5f, 0.25f, 0}, "local position");
}

TEST_F(Objects, SetParentRefusesACycleAndLeavesTheTreeAlone) {
  Start(R"({ "objects": [ { "name": "a", "children": [ { "name": "b", "children": [ { "name": "c" } ] } ] } ]})");
  EXPECT_THROW(SetParent("a", "c"), HostError);
  EXPECT_THROW(SetParent("a", "a"), HostError);
  EXPECT_EQ(Obj("c").parent(), Obj("b").id());
  EXPECT_FALSE(Obj("a").parent().valid());
}

TEST_F(Objects, UnparentingKeepsTheWorldPositionToo) {
  Start(R"({ "objects": [ { "name": "p", "position": [1, 2], "rotation": 90, "scale": 2,
                            "children": [ { "name": "c", "position": [1, 0] } ] } ]})");
  ExpectNear(GetPosition("c"), {1, 4, 0}, "nested");
  host->world().SetParent(Obj("c"), nullptr);
  ExpectNear(GetPosition("c"), {1, 4, 0}, "root");
  ExpectNear(GetRotation("c"), {0, 0, 90}, "root angles");
}

TEST_F(Objects, SpriteAlphaIsStoredUnclamped) {
  Start(std::string(R"({ "objects": [ )") + kCamera + R"(,
    { "name": "s", "sprite": { "picture": "p", "color": [1, 1, 1, 2.5] } },
    { "name": "t", "text": { "text": "hi" } } ]})");
  EXPECT_FLOAT_EQ(GetSpriteColor("s").a, 2.5f);
  for (float a : {1.75f, -0.5f, 0.0f, 30.0f}) {
    SetSpriteColor("s", 0.2f, 0.4f, 0.6f, a);
    Frames(1);
    Color c = GetSpriteColor("s");
    EXPECT_FLOAT_EQ(c.a, a);
    EXPECT_FLOAT_EQ(c.g, 0.4f);
  }
  // Rubbing tasks add up alpha past 1 and read it back.
  SetSpriteColor("s", 1, 1, 1, 0.9f);
  for (int i = 0; i < 5; ++i) {
    Color c = GetSpriteColor("s");
    SetSpriteColor("s", c.r, c.g, c.b, c.a + 0.1f);
  }
  EXPECT_NEAR(GetSpriteColor("s").a, 1.4f, 1e-5);
  // A text takes the colour when there is no sprite.
  SetSpriteColor("t", 1, 0, 0, 1.5f);
  EXPECT_FLOAT_EQ(GetSpriteColor("t").a, 1.5f);
}

TEST_F(Objects, FindTakesTheFirstInSceneOrderAndPrefersActiveOnes) {
  Start(R"({ "objects": [
    { "name": "x", "tag": "first" },
    { "name": "holder", "children": [ { "name": "x", "tag": "second" } ] },
    { "name": "x", "tag": "third" },
    { "name": "y", "tag": "off", "active": false },
    { "name": "y", "tag": "on" } ]})");
  EXPECT_EQ(Find("x").tag, "first");
  SetActive(Find("x"), false);
  EXPECT_EQ(Find("x").tag, "second");
  EXPECT_EQ(Find("y").tag, "on");
  EXPECT_EQ(TryFind("nobody"), nullptr);
  EXPECT_THROW(Find("nobody"), HostError);
  EXPECT_EQ(host->world().FindPath("holder/x")->tag, "second");
}

// Lookups go by an index: it must forget what is destroyed and learn what is made.
TEST_F(Objects, FindForgetsDestroyedObjectsAndFindsOnesMadeLater) {
  Make({R"({ "objects": [ { "name": "x", "tag": "first" }, { "name": "x", "tag": "second" },
                          { "name": "p", "children": [ { "name": "kid" } ] } ]})",
        R"({ "objects": [ { "name": "x", "tag": "next scene" } ]})"});
  host->LoadNow(0);
  DestroyObject(Find("x"));
  EXPECT_EQ(Find("x").tag, "first");  // destruction takes effect at the end of the frame
  Frames(1);
  EXPECT_EQ(Find("x").tag, "second");
  DestroyObject(Find("p"));
  Frames(1);
  EXPECT_EQ(TryFind("kid"), nullptr);  // children go with their parent
  EXPECT_EQ(host->world().FindPath("p/kid"), nullptr);
  LoadStage(1);
  Frames(1);
  EXPECT_EQ(Find("x").tag, "next scene");
}

TEST_F(Objects, KeptObjectsSurviveLoadsAndTheRestGoes) {
  Make({R"({ "objects": [ { "name": "music", "persistent": true, "children": [ { "name": "note" } ] },
                          { "name": "scenery" }, { "name": "lifted", "children": [ { "name": "kid" } ] } ]})",
        R"({ "objects": [ { "name": "other" } ]})"});
  host->LoadNow(0);
  KeepAcrossLoads("kid");  // a child is lifted to the root first
  EXPECT_FALSE(Obj("kid").parent().valid());
  LoadStage(1);
  Frames(1);
  EXPECT_NE(TryFind("music"), nullptr);
  EXPECT_NE(TryFind("note"), nullptr);
  EXPECT_NE(TryFind("kid"), nullptr);
  EXPECT_NE(TryFind("other"), nullptr);
  EXPECT_EQ(TryFind("scenery"), nullptr);
  EXPECT_EQ(TryFind("lifted"), nullptr);
}

}  // namespace

namespace {
struct StandIn : host::Behaviour {};
struct RealOne : host::Behaviour {};
struct LateStandIn : host::Behaviour {};
struct LazyProbe : host::Behaviour {
  void Ping() {}
};
std::atomic<int> lazyDescribed{0};
}  // namespace

// A kind's tables are built once, on its first lookup, even when lookups by
// name and by type race on several threads.
TEST(KindsRegistry, AKindIsDescribedOnceOnItsFirstLookup) {
  host::Register<LazyProbe> reg("lazy_probe", [](auto& k) {
    ++lazyDescribed;
    k.Method("Ping", &LazyProbe::Ping);
  });
  EXPECT_EQ(lazyDescribed, 0);
  std::vector<const host::KindInfo*> found(8, nullptr);
  std::vector<std::thread> threads;
  for (size_t i = 0; i < found.size(); ++i)
    threads.emplace_back([&found, i] {
      found[i] = i % 2 ? host::Kinds::Get().Find("lazy_probe")
                       : host::Kinds::Get().Find(std::type_index(typeid(LazyProbe)));
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(lazyDescribed, 1);
  for (const host::KindInfo* k : found) {
    ASSERT_EQ(k, found[0]);
    EXPECT_TRUE(k->HasMethod("Ping"));
    EXPECT_NE(dynamic_cast<LazyProbe*>(k->make().get()), nullptr);
  }
}

// A stand-in kind gives way to the real kind of the same name, whichever
// registers first, and the replaced kind stays valid.
TEST(KindsRegistry, AStandInYieldsToTheRealKind) {
  host::Register<StandIn> a("registry_probe", [](auto& k) { k.Yields(); });
  host::Register<RealOne> b("registry_probe");
  host::Register<LateStandIn> c("registry_probe", [](auto& k) { k.Yields(); });
  const host::KindInfo* k = host::Kinds::Get().Find("registry_probe");
  ASSERT_NE(k, nullptr);
  EXPECT_FALSE(k->yields);
  auto made = k->make();
  EXPECT_NE(dynamic_cast<RealOne*>(made.get()), nullptr);
  EXPECT_NE(host::Kinds::Get().Find(std::type_index(typeid(StandIn))), nullptr);
}

namespace {
// Activity in the hierarchy by its definition: this and every ancestor active.
bool ActiveUpTheChain(const host::World& w, const host::Object& o) {
  for (const host::Object* p = &o; p; p = w.Get(p->parent()))
    if (!p->activeSelf()) return false;
  return true;
}
}  // namespace

// The kept flag agrees with the chain after every kind of change: an ancestor
// switched off and on, a branch moved under an inactive parent and out again,
// an object made under an inactive one, a root made a kept one.
TEST(ActiveInHierarchy, FollowsEveryChangeToTheTree) {
  host::World w;
  auto make = [&](const char* name, const char* parent) {
    host::Object* p = parent ? w.Find(parent) : nullptr;
    return w.Create(name, p ? p->id() : host::ObjectId{});
  };
  make("root", nullptr);
  make("a", "root");
  make("a1", "a");
  make("a2", "a");
  make("a11", "a1");
  make("other", nullptr);
  make("b", "other");
  auto obj = [&](const char* n) -> host::Object& { return *w.Find(n); };
  struct Step {
    const char* what;
    std::function<void()> apply;
  };
  const Step steps[] = {
      {"a switched off", [&] { w.SetActive(obj("a"), false); }},
      {"a1 switched off under an inactive a", [&] { w.SetActive(obj("a1"), false); }},
      {"a switched on, a1 stays off", [&] { w.SetActive(obj("a"), true); }},
      {"a1 on again", [&] { w.SetActive(obj("a1"), true); }},
      {"other switched off", [&] { w.SetActive(obj("other"), false); }},
      {"a1 moved under the inactive b", [&] { w.SetParent(obj("a1"), &obj("b")); }},
      {"made under the inactive a1", [&] { make("late", "a11"); }},
      {"a1 back to a root", [&] { w.SetParent(obj("a1"), nullptr); }},
      {"a1 under a switched off", [&] { w.SetActive(obj("a"), false), w.SetParent(obj("a1"), &obj("a")); }},
      {"a11 kept, so lifted to a root", [&] { w.SetPersistent(obj("a11"), true); }},
      {"root and other on", [&] { w.SetActive(obj("a"), true), w.SetActive(obj("other"), true); }},
  };
  for (const Step& s : steps) {
    s.apply();
    w.Each([&](host::Object& o) { EXPECT_EQ(o.activeInHierarchy(), ActiveUpTheChain(w, o)) << s.what << ": " << o.name; });
  }
  EXPECT_TRUE(obj("late").activeInHierarchy());
}

// The name index against a plain model: many names (so the table grows and
// probes run long), names held by several objects, holders destroyed and the
// name taken again, and loads that keep some names and drop the rest.
TEST(NameIndex, AgreesWithAListInSceneOrderThroughGrowthRemovalAndLoads) {
  host::World w;
  std::vector<std::pair<std::string, host::ObjectId>> model;  // live objects, scene order
  auto expectAgrees = [&](const std::string& when) {
    for (int n = 0; n < 320; ++n) {
      const std::string name = "n" + std::to_string(n);
      host::ObjectId want{};
      for (auto& [k, id] : model)
        if (k == name) {
          want = id;
          break;
        }
      host::Object* got = w.Find(name);
      ASSERT_EQ(got ? got->id() : host::ObjectId{}, want) << name << " " << when;
    }
  };
  uint32_t seed = 7;
  auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
  for (int round = 0; round < 4; ++round) {
    for (int i = 0; i < 200; ++i) {
      const std::string name = "n" + std::to_string(next() % 300);  // some names twice or more
      model.push_back({name, w.Create(name)});
    }
    expectAgrees("after making, round " + std::to_string(round));
    for (size_t i = 0; i < model.size();)
      if (next() % 3 == 0) {
        w.Destroy(*w.Get(model[i].second));
        model.erase(model.begin() + static_cast<long>(i));
      } else {
        ++i;
      }
    w.Sweep();
    expectAgrees("after destroying, round " + std::to_string(round));
    if (round % 2 == 1) {
      for (size_t i = 0; i < model.size(); ++i)
        if (i % 4 == 0) w.SetPersistent(*w.Get(model[i].second), true);
      w.UnloadScene();
      std::erase_if(model, [&](auto& e) { return !w.Get(e.second); });
      ASSERT_FALSE(model.empty());
      expectAgrees("after a load, round " + std::to_string(round));
    }
  }
}

// A world's versions move with its own changes only, each with its kind: a
// list kept from frame to frame checks them instead of a copy of what it read.
TEST(WorldVersions, MoveWithTheirOwnWorldsChangesOfTheirKind) {
  struct Row {
    const char* what;
    std::function<void(World&, Object&, Object&)> change;
    bool parts, transforms;
  };
  const Row rows[] = {
      {"a collider given", [](World&, Object& o, Object&) { o.collider = BoxCollider{}; }, true, false},
      {"a sprite taken", [](World&, Object& o, Object&) { o.sprite.reset(); }, true, false},
      {"a button made in place", [](World&, Object& o, Object&) { o.button.emplace(); }, true, false},
      {"moved", [](World&, Object& o, Object&) { o.SetLocalPosition({1, 2, 0}); }, false, true},
      {"turned", [](World&, Object& o, Object&) { o.SetLocalEuler({0, 0, 9}); }, false, true},
      {"scaled", [](World&, Object& o, Object&) { o.SetLocalScale({2, 2, 1}); }, false, true},
      {"set in world space", [](World& w, Object& o, Object&) { w.SetWorldPosition(o, {3, 0, 0}); }, false, true},
      {"given a parent", [](World& w, Object& o, Object& p) { w.SetParent(o, &p); }, false, true},
      {"a sprite's colour", [](World&, Object& o, Object&) { o.sprite->color.a = 0.5f; }, false, false},
  };
  for (const Row& r : rows) {
    World w, other;
    Object& o = *w.Get(w.Create("o"));
    Object& p = *w.Get(w.Create("p"));
    o.sprite = Sprite{};
    other.Get(other.Create("x"))->SetLocalPosition({1, 1, 1});
    const uint64_t parts = w.PartVersion(), transforms = w.TransformVersion();
    const uint64_t otherParts = other.PartVersion(), otherTransforms = other.TransformVersion();
    r.change(w, o, p);
    EXPECT_EQ(w.PartVersion() != parts, r.parts) << r.what;
    EXPECT_EQ(w.TransformVersion() != transforms, r.transforms) << r.what;
    EXPECT_EQ(other.PartVersion(), otherParts) << r.what;
    EXPECT_EQ(other.TransformVersion(), otherTransforms) << r.what;
  }
}

// FindOnly gives the one object of a name, none when none or several share
// it (even inactive or nested), and a made or removed object moves ObjectsVersion.
TEST_F(Objects, FindOnlyGivesTheOneObjectOfANameAndObjectsVersionMovesWithTheSet) {
  Start(R"({ "objects": [ { "name": "one" }, { "name": "two" },
    { "name": "holder", "children": [ { "name": "two", "active": false }, { "name": "deep" } ] } ] })");
  const std::vector<std::string_view> names = {"one", "two", "deep", "none"};
  std::vector<ObjectId> only = FindOnly(names);
  ASSERT_EQ(only.size(), names.size());
  EXPECT_EQ(only[0], Obj("one").id());
  EXPECT_FALSE(only[1].valid()) << "two objects named two";
  EXPECT_EQ(only[2], Obj("deep").id());
  EXPECT_FALSE(only[3].valid());

  const uint64_t v = ObjectsVersion();
  EXPECT_EQ(ObjectsVersion(), v) << "nothing changed";
  host->world().Create("none");
  EXPECT_NE(ObjectsVersion(), v) << "an object made";
  EXPECT_EQ(FindOnly(names)[3], Obj("none").id());
  const uint64_t made = ObjectsVersion();
  DestroyObject("one");
  Frames(1);
  EXPECT_NE(ObjectsVersion(), made) << "an object removed";
  EXPECT_FALSE(FindOnly(names)[0].valid());
}
