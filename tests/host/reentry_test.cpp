// Callbacks that change the world while the host walks it: an OnDisable that
// attaches behaviours or makes children while its object is switched off or
// destroyed must not leave the host reading freed memory (AddressSanitizer
// catches the fault; without it the counts below go wrong or the test crashes).
#include <gtest/gtest.h>

#include <string>

#include "host_fixture.h"

using namespace host;
using hosttest::HostTest;

namespace {

int g_disables = 0;

class Grower : public Behaviour {
 public:
  // What OnDisable does to its own object.
  enum Act { Attach, MakeChild, SwitchOffAgain };
  Act act = Attach;
  void OnDisable() override {
    ++g_disables;
    switch (act) {
      case Attach:
        // Enough to make the object's behaviour list move.
        for (int i = 0; i < 16; ++i) AttachComponent(object(), "Idle");
        break;
      case MakeChild:
        for (int i = 0; i < 16; ++i)
          Host::Current().world().Create("sprout" + std::to_string(i), object().id());
        break;
      case SwitchOffAgain: SetActive(object(), false); break;
    }
  }
};
Register<Grower> growerReg("Grower", [](KindBuilder<Grower>& k) {
  k.EnumField("act", &Grower::act, {"Attach", "MakeChild", "SwitchOffAgain"});
});

class Idle : public Behaviour {};
Register<Idle> idleReg("Idle");

class Reentry : public HostTest {};

TEST_F(Reentry, OnDisableThatChangesItsObjectWhileTheHostWalksIt) {
  struct Row {
    const char* act;
    bool destroy;  // DestroyObject (swept at the end of the frame) rather than SetActive(false)
  };
  const Row rows[] = {
      {"Attach", false}, {"Attach", true}, {"MakeChild", false}, {"MakeChild", true}, {"SwitchOffAgain", false},
  };
  for (const Row& r : rows) {
    const std::string what = std::string(r.act) + (r.destroy ? " on destroy" : " on switch-off");
    Start(std::string(R"({ "objects": [ { "name": "root", "children": [ { "name": "kid",
      "behaviours": [ { "kind": "Grower", "fields": { "act": ")") + r.act + R"(" } }, "Idle" ] } ] } ] })");
    Frames(1);
    g_disables = 0;
    if (r.destroy) {
      DestroyObject("root");
      Frames(1);
      EXPECT_EQ(host->world().Find("kid"), nullptr) << what;
    } else {
      SetActive("root", false);
      EXPECT_FALSE(IsActive("kid")) << what;
    }
    EXPECT_EQ(g_disables, 1) << what;
    Frames(2);
  }
}

}  // namespace
