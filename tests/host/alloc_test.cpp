// A warmed-up frame allocates nothing, the pointer's events included: a drag
// moves the pointer every frame for as long as a child holds it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

#include "host_fixture.h"
#include "tests/support/alloc_counter.h"

namespace {
bool& g_counting = alloc_counter::counting;
long& g_allocs = alloc_counter::count;
}  // namespace

using namespace host;
using hosttest::HostTest;

namespace {

class Follow : public Behaviour {
 public:
  void OnPointerDrag() override {
    Vec3 p = ScreenToWorld(PointerPosition());
    SetPosition(object(), {p.x, p.y, 0});
  }
};
Register<Follow> followReg("AllocFollow");

class Allocs : public HostTest {};

TEST_F(Allocs, DraggingFramesAllocateNothingOnceWarm) {
  if (!BRICKLING_COUNT_ALLOCS) GTEST_SKIP() << "not counted under AddressSanitizer";
  Start(std::string(R"({ "objects": [ )") + hosttest::kCamera + R"(,
    { "name": "box", "collider": { "size": [2, 2, 1] }, "behaviours": [ "AllocFollow" ] },
    { "name": "pad", "position": [3, 0], "collider": { "size": [1, 1, 1], "trigger": true } } ]})");
  Press(0, 0);
  auto step = [&](int i) {
    MoveTo(0.01f * static_cast<float>(i % 100), 0);
    host->Frame(hosttest::kStepDt);
  };
  for (int i = 0; i < 20; ++i) step(i);
  g_allocs = 0;
  g_counting = true;
  for (int i = 0; i < 200; ++i) step(i);
  g_counting = false;
  EXPECT_EQ(g_allocs, 0) << "allocations in 200 dragging frames";
  EXPECT_TRUE(host->pointer().held());
  EXPECT_GT(GetPosition("box").x, 0.0f);  // the drag did reach the behaviour
}

}  // namespace
