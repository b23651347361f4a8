// Particles: their own random stream (a burst leaves the game's RandomRange
// sequence alone; a seed replays them exactly), and one step that moves them
// and drops the spent ones.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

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
    const host::Particle p = a[i], q = b[i];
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

// Spent particles go in the step that spends them and the rest keep their
// order and values: spent ones at the front, the back, side by side and all.
TEST(ParticleStep, SpentParticlesGoInOneStepAndTheRestKeepTheirOrder) {
  struct Case {
    const char* spent;  // one letter a particle: x is spent after one step
  } cases[] = {{"x.x.x."}, {".x.x.x"}, {"xx..xx."}, {"......"}, {"xxxx"}, {".xxx."}};
  for (const Case& c : cases) {
    host::ParticleSystem p;
    std::vector<int> kept;
    for (int i = 0; c.spent[i]; ++i) {
      host::Particle q;
      q.size = static_cast<float>(i);  // marks the order
      q.spin = 10.0f * i;
      q.life = c.spent[i] == 'x' ? 0.01f : 10.0f;
      q.vel = {1, static_cast<float>(i), 0};
      q.color = {0.1f * i, 0, 0, 1};
      p.particles.push_back(q);
      if (c.spent[i] != 'x') kept.push_back(i);
    }
    std::mt19937_64 rng(1);
    host::StepParticles(p, {}, 0.02f, rng);
    ASSERT_EQ(p.particles.size(), kept.size()) << c.spent;
    for (size_t k = 0; k < kept.size(); ++k) {
      const host::Particle q = p.particles[k];
      const float i = static_cast<float>(kept[k]);
      EXPECT_EQ(q.size, i) << c.spent;
      EXPECT_EQ(q.life, 10.0f) << c.spent;
      EXPECT_FLOAT_EQ(q.pos.x, 0.02f) << c.spent;
      EXPECT_FLOAT_EQ(q.vel.y, i) << c.spent;
      EXPECT_FLOAT_EQ(q.pos.y, 0.02f * i) << c.spent;
      EXPECT_FLOAT_EQ(q.age, 0.02f) << c.spent;
      EXPECT_FLOAT_EQ(q.angle, 0.2f * i) << c.spent;
      EXPECT_FLOAT_EQ(q.color.r, 0.1f * i) << c.spent;
    }
  }
}

// A burst's particles go the way they are aimed, at the speeds asked for,
// whichever way round.
TEST(ParticleStep, BurstsGoTheWayTheyAreAimed) {
  struct Case {
    float direction, spread;
  } cases[] = {{90, 0}, {0, 0}, {-135, 0}, {720 + 30, 0}, {45, 1.4f}, {200, 360}};
  for (const Case& c : cases) {
    host::ParticleSystem p;
    p.count = 64;
    p.speed = 2;
    p.lifetime = 5;
    p.direction = c.direction;
    p.spread = c.spread;
    host::StartParticles(p);
    std::mt19937_64 rng(3);
    host::StepParticles(p, {}, 0.0f, rng);
    ASSERT_EQ(p.particles.size(), 64u);
    for (size_t i = 0; i < 64; ++i) {
      const host::Particle q = p.particles[i];
      const float sp = std::hypot(q.vel.x, q.vel.y);
      EXPECT_GE(sp, 1.0f - 1e-5f) << c.direction;
      EXPECT_LE(sp, 3.0f + 1e-5f) << c.direction;
      if (c.spread == 360) continue;
      // How far, in degrees, from the aim: within half the spread.
      const float off = std::remainder(std::atan2(q.vel.y, q.vel.x) * 57.2957795f - c.direction, 360.0f);
      EXPECT_LE(std::fabs(off), c.spread / 2 + 1e-3f) << c.direction << " spread " << c.spread;
    }
  }
}

// Each particle of a burst takes its own six draws, in order, in a burst that
// starts behind live particles too. The turn is checked against the exact
// one, the rest to the bit.
TEST(ParticleStep, EachParticleOfABurstTakesItsOwnDraws) {
  struct Case {
    int live, count;
    float direction;
    const char* preset;
  } cases[] = {{0, 1, 90, "fireworks"},   {0, 128, 90, "fireworks"}, {0, 300, 30, "confetti"},
               {5, 260, -45, "sparks"},    {0, 129, 2e9f, "fireworks"}};
  const host::Color palette[] = {{1, 0.82f, 0.4f, 1},     {0.94f, 0.29f, 0.29f, 1}, {0.31f, 0.56f, 0.97f, 1},
                                 {0.48f, 0.79f, 0.44f, 1}, {1, 0.55f, 0.81f, 1},    {0.49f, 0.37f, 1, 1}};
  for (const Case& c : cases) {
    host::ParticleSystem p;
    p.preset = c.preset;
    p.count = c.count;
    p.speed = 3;
    p.lifetime = 2;
    p.size = 0.5f;
    p.spread = 40;
    p.direction = c.direction;
    p.color = {0.2f, 0.3f, 0.4f, 1};
    host::Particle lasting;
    lasting.life = 50;
    p.particles.assign(static_cast<size_t>(c.live), lasting);
    host::StartParticles(p);
    std::mt19937_64 rng(11), expect(11);
    std::uniform_real_distribution<float> unit(0, 1);
    host::StepParticles(p, {2, 3, 0}, 0.0f, rng);
    ASSERT_EQ(p.particles.size(), static_cast<size_t>(c.live + c.count)) << c.count;
    const bool colourful = std::string(c.preset) != "sparks";
    for (size_t i = static_cast<size_t>(c.live); i < p.particles.size(); ++i) {
      float u[6];
      for (float& v : u) v = unit(expect);
      const host::Particle q = p.particles[i];
      const std::string at = std::string(c.preset) + " " + std::to_string(c.count) + " #" + std::to_string(i);
      EXPECT_EQ(q.pos.x, 2.0f) << at;
      EXPECT_EQ(q.pos.y, 3.0f) << at;
      EXPECT_EQ(q.age, 0.0f) << at;
      EXPECT_EQ(q.angle, 0.0f) << at;
      EXPECT_EQ(q.life, 2 * (0.6f + 0.8f * u[2])) << at;
      EXPECT_EQ(q.size, 0.5f * (0.6f + 0.8f * u[3])) << at;
      EXPECT_EQ(q.spin, (u[4] - 0.5f) * 360) << at;
      const host::Color want = colourful ? palette[std::min(static_cast<int>(u[5] * 6), 5)] : p.color;
      EXPECT_EQ(q.color.r, want.r) << at;
      EXPECT_EQ(q.color.b, want.b) << at;
      const double turn = (static_cast<double>(c.direction) + (u[0] - 0.5) * 40) * 3.14159265358979323846 / 180;
      const double sp = 3 * (0.5 + u[1]);
      if (c.direction < 1e6f) {  // a float that large has no fraction of a degree left to check
        EXPECT_NEAR(q.vel.x, sp * std::cos(turn), 1e-5) << at;
        EXPECT_NEAR(q.vel.y, sp * std::sin(turn), 1e-5) << at;
      }
      EXPECT_NEAR(std::hypot(q.vel.x, q.vel.y), sp, 1e-5) << at;
    }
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
    std::mt19937_64 rng(1);
    host::StepParticles(p, {}, 0.02f, rng);
    EXPECT_EQ(p.particles.size(), c.after) << c.live << " live, burst of " << c.count;
  }
}

}  // namespace
