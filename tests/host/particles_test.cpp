// Particles: their own random stream (a burst leaves the game's RandomRange
// sequence alone; a seed replays them exactly), and one step that moves them
// and drops the spent ones.
#include <cstdint>
#include <vector>

#include "host/core/fast_random.h"
#include "host/media/animation.h"
#include "tests/host/host_fixture.h"

namespace {

using hosttest::HostTest;

const char* kScene = R"({ "objects": [
  { "name": "burst", "position": [1, 2], "particles": { "preset": "fireworks", "count": 150, "speed": 4,
    "lifetime": 1, "gravity": 1.4 } },
  { "name": "smoke", "particles": { "preset": "smoke", "loop": true, "count": 40 } } ] })";

class ParticlesTest : public HostTest {
 protected:
  void StartSeeded(uint64_t seed) {
    host::HostConfig cfg;
    cfg.buildTable = {hosttest::WriteFile(hosttest::ScratchDir() / "scene0.json", kScene)};
    cfg.seed = seed;
    host = &run.Restart(cfg, hosttest::kStepDt);
    host->LoadNow(0);
    Frames(1);
  }
  void PlayBoth() {
    host->PlayParticles(Obj("burst"));
    host->PlayParticles(Obj("smoke"));
  }
  std::vector<float> GameDraws() {
    std::vector<float> v;
    for (int i = 0; i < 8; ++i) v.push_back(host::RandomRange(0, 100));
    return v;
  }
  // The burst's particles a few frames after it went off.
  std::vector<host::Particle> BurstOf(uint64_t seed) {
    StartSeeded(seed);
    PlayBoth();
    Frames(5);
    return Obj("burst").particles->particles;
  }
};

bool Same(const std::vector<host::Particle>& a, const std::vector<host::Particle>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    const host::Particle &p = a[i], &q = b[i];
    if (p.pos.x != q.pos.x || p.pos.y != q.pos.y || p.vel.x != q.vel.x || p.vel.y != q.vel.y || p.age != q.age ||
        p.life != q.life || p.size != q.size || p.spin != q.spin || p.angle != q.angle || p.color.r != q.color.r ||
        p.color.g != q.color.g || p.color.b != q.color.b)
      return false;
  }
  return true;
}

TEST_F(ParticlesTest, BurstAndEmitterLeaveTheGameSequenceAlone) {
  StartSeeded(7);
  Frames(5);
  const std::vector<float> quiet = GameDraws();

  StartSeeded(7);
  PlayBoth();
  Frames(5);
  ASSERT_EQ(Obj("burst").particles->particles.size(), 150u);
  ASSERT_FALSE(Obj("smoke").particles->particles.empty());
  EXPECT_EQ(GameDraws(), quiet);
}

TEST_F(ParticlesTest, SameSeedSameParticlesOtherSeedOthers) {
  const std::vector<host::Particle> first = BurstOf(7);
  ASSERT_EQ(first.size(), 150u);
  EXPECT_TRUE(Same(BurstOf(7), first));
  EXPECT_FALSE(Same(BurstOf(8), first));
}

TEST(ParticleStep, SpentParticlesGoInOneStepAndTheRestKeepTheirOrder) {
  host::ParticleSystem p;
  for (int i = 0; i < 6; ++i) {
    host::Particle q;
    q.size = static_cast<float>(i);  // marks the order
    q.life = i % 2 ? 10.0f : 0.01f;  // every other one is spent after one step
    q.vel = {1, 0, 0};
    p.particles.push_back(q);
  }
  host::FastRandom rng(1);
  host::StepParticles(p, {}, 0.02f, rng);
  ASSERT_EQ(p.particles.size(), 3u);
  for (size_t k = 0; k < 3; ++k) {
    EXPECT_EQ(p.particles[k].size, static_cast<float>(2 * k + 1));
    EXPECT_FLOAT_EQ(p.particles[k].pos.x, 0.02f);
    EXPECT_FLOAT_EQ(p.particles[k].age, 0.02f);
  }
}

TEST(ParticleStep, BurstsStopAtTwoThousandLive) {
  struct Case {
    int live, count;
    size_t after;
  } cases[] = {{0, 150, 150}, {0, 2500, 2000}, {1990, 150, 2000}, {2000, 150, 2000}};
  for (const Case& c : cases) {
    host::ParticleSystem p;
    p.count = c.count;
    p.lifetime = 5;
    host::Particle lasting;
    lasting.life = 5;
    p.particles.assign(static_cast<size_t>(c.live), lasting);
    host::StartParticles(p);
    host::FastRandom rng(1);
    host::StepParticles(p, {}, 0.02f, rng);
    EXPECT_EQ(p.particles.size(), c.after) << c.live << " live, burst of " << c.count;
  }
}

// The split-mix reference output for seed 1234567: a slip in a shift or a
// constant would still look random.
TEST(FastRandom, GivesTheReferenceSequence) {
  host::FastRandom g(1234567);
  const uint64_t expected[] = {6457827717110365317ULL, 3203168211198807973ULL, 9817491932198370423ULL,
                               4593380528125082431ULL, 16408922859458223821ULL};
  for (uint64_t e : expected) EXPECT_EQ(g.Next(), e);
}

}  // namespace
