// The device-free sound model over a long run: ended voices are let go, and an
// old voice id never reports a later sound.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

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

// The built lengths file, one "NAME SECONDS" a line: a line that does not
// read as a name and a length of zero or more leaves its clip at the default.
TEST(ModelAudio, LengthsFileReadsEachGoodLineAndSkipsTheRest) {
  const auto file = std::filesystem::temp_directory_path() / ("lengths-" + std::to_string(::getpid()) + ".txt");
  std::ofstream(file) << "boom 1.100\n"
                         "\t spaced   2 \n"
                         "crlf 0.25\r\n"
                         "zero 0\n"
                         "short .5\n"
                         "trailing 3 words after\n"
                         "\n"
                         "alone\n"
                         "negative -1\n"
                         "word abc\n"
                         "huge 1e999\n"
                         "infinite inf\n"
                         "last 4.5";  // no newline at the end
  host::ModelAudio audio;
  audio.LoadLengths(file.string());
  std::filesystem::remove(file);
  const double d = host::ModelAudio::kDefaultLength;
  const struct {
    const char* clip;
    double seconds;
  } cases[] = {{"boom", 1.1},  {"spaced", 2},  {"crlf", 0.25},  {"zero", 0},     {"short", 0.5},   {"trailing", 3},
               {"alone", d},   {"negative", d}, {"word", d},    {"huge", d},     {"infinite", d},  {"last", 4.5},
               {"absent", d}};
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(audio.Length(c.clip), c.seconds) << c.clip;
}

TEST(ModelAudio, MissingLengthsFileLeavesTheDefault) {
  host::ModelAudio audio;
  audio.LoadLengths("/nonexistent/lengths.txt");
  EXPECT_DOUBLE_EQ(audio.Length("boom"), host::ModelAudio::kDefaultLength);
}

}  // namespace
