// The device-free sound model over a long run: ended voices are let go, and an
// old voice id never reports a later sound.
#include <gtest/gtest.h>

#include "host/media/model_audio.h"

namespace {

TEST(ModelAudio, ALongRunKeepsOnlyThePlayingVoices) {
  host::ModelAudio audio;
  audio.SetLength("pop", 0.5);
  const int loop = audio.Play("music", true, 1, 0);
  const int first = audio.Play("pop", false, 1, 0);
  double now = 0;
  for (int i = 0; i < 100000; ++i, now += 0.1) audio.Play("pop", false, 1, now);
  EXPECT_LT(audio.VoiceCount(), 200u);
  EXPECT_TRUE(audio.IsPlaying(loop, now)) << "a looping voice plays until stopped";
  EXPECT_FALSE(audio.IsPlaying(first, now));
  const int last = audio.Play("pop", false, 1, now);
  EXPECT_TRUE(audio.IsPlaying(last, now + 0.4));
  EXPECT_FALSE(audio.IsPlaying(last, now + 0.5));
  EXPECT_NE(last, first) << "ids are not reused";
  audio.Stop(loop);
  EXPECT_FALSE(audio.IsPlaying(loop, now));
  EXPECT_FALSE(audio.IsPlaying(-1, now));
}

}  // namespace
