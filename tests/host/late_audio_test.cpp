// Sound held until the second frame: what the game started before reaches the
// device's backend when it opens, as started then, and nothing else does.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/media/model_audio.h"
#include "host/platform/sdl/late_audio.h"

namespace {

// Records what reaches it; voices play until stopped.
struct Recorder : host::AudioBackend {
  struct Call {
    std::string clip;
    bool loop;
    float volume;
    double now;
  };
  std::vector<Call> played;
  std::vector<bool> stopped;
  float master = -1;
  int Play(const std::string& clip, bool loop, float volume, double now) override {
    played.push_back({clip, loop, volume, now});
    stopped.push_back(false);
    return static_cast<int>(played.size()) - 1 + 100;  // ids of its own
  }
  void Stop(int voice) override { stopped.at(static_cast<size_t>(voice - 100)) = true; }
  bool IsPlaying(int voice, double) const override { return !stopped.at(static_cast<size_t>(voice - 100)); }
  void SetMasterVolume(float v) override { master = v; }
};

TEST(LateAudio, HeldVoicesStartWhenTheDeviceOpensAndStoppedOnesNever) {
  host::LateAudio late;
  Recorder to;
  late.SetMasterVolume(0);  // muted before the start
  const int music = late.Play("music", true, 0.5f, 0.0);
  const int hello = late.Play("hello", false, 0.8f, 0.0);
  const int click = late.Play("click", false, 1, 0.01);
  late.Stop(click);
  EXPECT_TRUE(late.IsPlaying(music, 0.0));
  EXPECT_TRUE(late.IsPlaying(hello, 0.0));
  EXPECT_FALSE(late.IsPlaying(click, 0.0));
  EXPECT_FALSE(late.IsPlaying(-1, 0.0));
  EXPECT_FALSE(late.IsPlaying(99, 0.0));
  EXPECT_TRUE(to.played.empty());

  late.Start(to);
  ASSERT_EQ(to.played.size(), 2u);
  EXPECT_EQ(to.played[0].clip, "music");
  EXPECT_TRUE(to.played[0].loop);
  EXPECT_FLOAT_EQ(to.played[0].volume, 0.5f);
  EXPECT_EQ(to.played[1].clip, "hello");
  EXPECT_FLOAT_EQ(to.master, 0) << "the mute holds";
  EXPECT_TRUE(late.IsPlaying(music, 0.02));
  late.Stop(music);
  EXPECT_TRUE(to.stopped[0]);
  EXPECT_FALSE(late.IsPlaying(music, 0.02));
  EXPECT_TRUE(late.IsPlaying(hello, 0.02));
  late.Stop(click);  // stopped before the start: nothing to pass on

  // After the start everything goes straight through.
  const int pop = late.Play("pop", false, 1, 0.5);
  ASSERT_EQ(to.played.size(), 3u);
  EXPECT_EQ(to.played[2].clip, "pop");
  EXPECT_NE(pop, music);
  late.SetMasterVolume(1);
  EXPECT_FLOAT_EQ(to.master, 1);
}

// Without a device the model times the held voices from when the game started
// them, not from when the model took them over.
TEST(LateAudio, TheModelTimesAHeldVoiceFromItsOwnStart) {
  host::LateAudio late;
  host::ModelAudio model;
  model.SetLength("hello", 1.0);
  const int hello = late.Play("hello", false, 1, 0.0);
  late.Start(model);
  EXPECT_TRUE(late.IsPlaying(hello, 0.9));
  EXPECT_FALSE(late.IsPlaying(hello, 1.1));
}

}  // namespace
