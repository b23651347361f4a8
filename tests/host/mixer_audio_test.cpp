// Sound through SDL2_mixer on SDL's dummy audio device: voices, their
// channels, and the fallbacks when a clip or a channel is missing.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "host/core/boundary.h"
#include "host/platform/sdl/mixer_audio.h"

namespace fs = std::filesystem;

namespace {

// A mono 16-bit tone, long enough to be still playing when the test looks.
void WriteWav(const fs::path& file, double seconds) {
  const uint32_t rate = 22050, n = static_cast<uint32_t>(seconds * rate);
  std::vector<int16_t> pcm(n);
  for (uint32_t i = 0; i < n; ++i) pcm[i] = static_cast<int16_t>(3000 * std::sin(i * 0.05));
  std::ofstream out(file, std::ios::binary);
  auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
  out.write("RIFF", 4);
  u32(36 + n * 2);
  out.write("WAVEfmt ", 8);
  u32(16);
  u16(1);
  u16(1);
  u32(rate);
  u32(rate * 2);
  u16(2);
  u16(16);
  out.write("data", 4);
  u32(n * 2);
  out.write(reinterpret_cast<const char*>(pcm.data()), n * 2);
}

class MixerAudioTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    dir_ = fs::temp_directory_path() / ("brickling-mixer-" + std::to_string(getpid()));
    fs::create_directories(dir_);
    WriteWav(dir_ / "tone.wav", 30);
    host::SetDiagSink([this](const std::string& t) { diags_.push_back(t); });
    std::string err;
    ASSERT_TRUE(audio_.Open(dir_.string(), err)) << err;
  }
  void TearDown() override {
    host::SetDiagSink(nullptr);
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  fs::path dir_;
  host::MixerAudio audio_;
  std::vector<std::string> diags_;
};

TEST_F(MixerAudioTest, PlayStopAndAReusedChannel) {
  int a = audio_.Play("tone", false, 1, 0);
  EXPECT_TRUE(audio_.IsPlaying(a, 0));
  audio_.Stop(a);
  EXPECT_FALSE(audio_.IsPlaying(a, 0));
  // The next voice takes the freed channel; the old voice must not see it.
  int b = audio_.Play("tone", true, 0.5f, 0);
  EXPECT_NE(a, b);
  EXPECT_TRUE(audio_.IsPlaying(b, 0));
  EXPECT_FALSE(audio_.IsPlaying(a, 0));
  audio_.Stop(a);  // stopping the old voice leaves the new one alone
  EXPECT_TRUE(audio_.IsPlaying(b, 0));
  EXPECT_FALSE(audio_.IsPlaying(-1, 0));
  EXPECT_FALSE(audio_.IsPlaying(12345, 0));
  audio_.Stop(-1);
  EXPECT_TRUE(diags_.empty());
}

TEST_F(MixerAudioTest, ManyAtOnceAndOneTooMany) {
  std::vector<int> voices;  // the first loop streams as the music; the rest fill every channel
  for (int i = 0; i <= host::MixerAudio::kChannels; ++i) voices.push_back(audio_.Play("tone", true, 1, 0));
  for (int v : voices) EXPECT_TRUE(audio_.IsPlaying(v, 0)) << v;
  int extra = audio_.Play("tone", false, 1, 0);
  EXPECT_FALSE(audio_.IsPlaying(extra, 0)) << "no channel left: dropped";
  for (int v : voices) EXPECT_TRUE(audio_.IsPlaying(v, 0)) << "a dropped voice stops nothing";
}

TEST_F(MixerAudioTest, MissingClipIsSilentAndReportedOnce) {
  int a = audio_.Play("nosuch", false, 1, 0);
  int b = audio_.Play("nosuch", true, 1, 0);
  EXPECT_FALSE(audio_.IsPlaying(a, 0));
  EXPECT_FALSE(audio_.IsPlaying(b, 0));
  ASSERT_EQ(diags_.size(), 1u);
  EXPECT_NE(diags_[0].find("nosuch"), std::string::npos) << diags_[0];
}

// A clip whose file is there but broken is reported as unreadable, with the
// decoder's reason and the file, not as missing; it stays silent.
TEST_F(MixerAudioTest, BrokenFileIsUnreadableNotMissing) {
  struct Case {
    const char* name;
    size_t keep;       // bytes of a good wav kept; 0: write `garbage` instead
    const char* garbage;
  } cases[] = {
      {"cut_in_header", 30, nullptr},
      {"cut_after_riff", 12, nullptr},
      {"not_a_wav", 0, "this is no sound at all, just text"},
      {"empty", 0, ""},
  };
  for (const Case& c : cases) {
    const fs::path file = dir_ / (std::string(c.name) + ".wav");
    if (c.garbage) {
      std::ofstream(file, std::ios::binary) << c.garbage;
    } else {
      WriteWav(file, 1);
      fs::resize_file(file, c.keep);
    }
    diags_.clear();
    for (bool loop : {false, true}) EXPECT_FALSE(audio_.IsPlaying(audio_.Play(c.name, loop, 1, 0), 0)) << c.name;
    ASSERT_EQ(diags_.size(), 1u) << c.name << ": reported once";
    const std::string& d = diags_[0];
    EXPECT_EQ(d.find("missing"), std::string::npos) << d;
    EXPECT_EQ(d.rfind("sound \"" + std::string(c.name) + "\" cannot be read (" + file.string() + ": ", 0), 0u) << d;
    EXPECT_GT(d.find("): "), d.find(file.string()) + file.string().size() + 1) << "a reason follows the file: " << d;
  }
}

// Mute is the mixer's master volume: voices keep playing, and unmuting brings
// back what was playing without restarting it.
TEST_F(MixerAudioTest, MuteSilencesTheMixerWithoutStoppingAnything) {
  int v = audio_.Play("tone", true, 0.5f, 0);
  EXPECT_EQ(Mix_MasterVolume(-1), MIX_MAX_VOLUME);
  audio_.SetMasterVolume(0);
  EXPECT_EQ(Mix_MasterVolume(-1), 0);
  EXPECT_TRUE(audio_.IsPlaying(v, 0));
  int w = audio_.Play("tone", false, 1, 0);
  EXPECT_TRUE(audio_.IsPlaying(w, 0)) << "a sound started while muted still plays";
  audio_.SetMasterVolume(1);
  EXPECT_EQ(Mix_MasterVolume(-1), MIX_MAX_VOLUME);
  EXPECT_TRUE(audio_.IsPlaying(v, 0));
}

// A loop streams as the mixer's music, not held decoded; a second loop meanwhile
// takes a channel. Voices, stopping and mute behave as for any other sound.
TEST_F(MixerAudioTest, ALoopStreamsAsTheMusicAndAnotherLoopTakesAChannel) {
  const int tune = audio_.Play("tone", true, 0.5f, 0);
  EXPECT_TRUE(audio_.IsPlaying(tune, 0));
  EXPECT_EQ(Mix_PlayingMusic(), 1);
  EXPECT_EQ(Mix_Playing(-1), 0) << "no channel holds it";
  EXPECT_EQ(Mix_VolumeMusic(-1), 64);
  const int second = audio_.Play("tone", true, 1, 0);
  EXPECT_TRUE(audio_.IsPlaying(second, 0));
  EXPECT_EQ(Mix_Playing(-1), 1);
  audio_.SetMasterVolume(0);
  EXPECT_EQ(Mix_VolumeMusic(-1), 0) << "mute silences the tune too";
  EXPECT_TRUE(audio_.IsPlaying(tune, 0));
  audio_.SetMasterVolume(1);
  EXPECT_EQ(Mix_VolumeMusic(-1), 64);
  audio_.Stop(tune);
  EXPECT_FALSE(audio_.IsPlaying(tune, 0));
  EXPECT_EQ(Mix_PlayingMusic(), 0);
  EXPECT_TRUE(audio_.IsPlaying(second, 0)) << "stopping the tune leaves the channel alone";
  audio_.Stop(second);
  const int again = audio_.Play("tone", true, 1, 0);
  EXPECT_TRUE(audio_.IsPlaying(again, 0));
  EXPECT_EQ(Mix_PlayingMusic(), 1) << "the next loop streams again";
  EXPECT_FALSE(audio_.IsPlaying(tune, 0)) << "the old voice does not see the new tune";
  EXPECT_EQ(Mix_VolumeMusic(-1), MIX_MAX_VOLUME);
  EXPECT_TRUE(diags_.empty());
}

// A mute set before the device opens holds once it is open.
TEST(MixerAudioMute, SetBeforeOpenHolds) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  host::MixerAudio audio;
  audio.SetMasterVolume(0);
  std::string err;
  ASSERT_TRUE(audio.Open(fs::temp_directory_path().string(), err)) << err;
  EXPECT_EQ(Mix_MasterVolume(-1), 0);
}

// A language's clip stands in for the one beside it; other clips stay as they are.
TEST_F(MixerAudioTest, TheLanguagesClipIsPlayedInItsPlace) {
  fs::create_directories(dir_ / "lang" / "de");
  WriteWav(dir_ / "lang" / "de" / "hallo.wav", 30);
  EXPECT_FALSE(audio_.IsPlaying(audio_.Play("hallo", false, 1, 0), 0)) << "not in English";
  audio_.SetLanguage("de");
  EXPECT_TRUE(audio_.IsPlaying(audio_.Play("hallo", false, 1, 0), 0));
  EXPECT_TRUE(audio_.IsPlaying(audio_.Play("tone", false, 1, 0), 0)) << "no German tone: the English one";
  EXPECT_EQ(diags_.size(), 1u) << "only the English run missed hallo";
}

}  // namespace

// After a scene, the long clips no channel plays go (read again if played
// again); one still playing and the short ones stay.
TEST_F(MixerAudioTest, DroppingLongClipsKeepsThosePlayingAndTheShortOnes) {
  WriteWav(dir_ / "spoken.wav", 5);
  WriteWav(dir_ / "still.wav", 5);
  WriteWav(dir_ / "pop.wav", 0.2);
  audio_.Stop(audio_.Play("spoken", false, 1, 0));
  const int still = audio_.Play("still", false, 1, 0);
  audio_.Stop(audio_.Play("pop", false, 1, 0));
  audio_.DropLongClips();
  for (const char* f : {"spoken.wav", "still.wav", "pop.wav"}) fs::remove(dir_ / f);
  EXPECT_TRUE(audio_.IsPlaying(still, 0)) << "a playing clip is not cut off";
  EXPECT_TRUE(audio_.IsPlaying(audio_.Play("pop", false, 1, 0), 0)) << "a short clip is kept";
  EXPECT_TRUE(audio_.IsPlaying(audio_.Play("still", false, 1, 0), 0)) << "so is the one that was playing";
  EXPECT_TRUE(diags_.empty());
  EXPECT_FALSE(audio_.IsPlaying(audio_.Play("spoken", false, 1, 0), 0)) << "the dropped one is read again: gone now";
  ASSERT_EQ(diags_.size(), 1u);
  EXPECT_NE(diags_[0].find("spoken"), std::string::npos) << diags_[0];
}
