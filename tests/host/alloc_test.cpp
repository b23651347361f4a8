// A warmed-up frame allocates nothing, the pointer's events included: a drag
// moves the pointer every frame for as long as a child holds it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

#include "host_fixture.h"

// Counting needs our own operator new, which would hide AddressSanitizer's
// new/delete checks from the whole binary; the sanitizer build skips it.
#if defined(__SANITIZE_ADDRESS__)
#define BRICKLING_COUNT_ALLOCS 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define BRICKLING_COUNT_ALLOCS 0
#endif
#endif
#ifndef BRICKLING_COUNT_ALLOCS
#define BRICKLING_COUNT_ALLOCS 1
#endif

namespace {
bool g_counting = false;
long g_allocs = 0;
}  // namespace

#if BRICKLING_COUNT_ALLOCS
// GCC takes the free() in a replaced operator delete for a mismatch.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t n) {
  if (g_counting) ++g_allocs;
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop
#endif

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
