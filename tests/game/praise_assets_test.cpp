// Every spoken praise exists in every language the game ships, and none of them
// is silent or clipped.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The nine or more translations sit in folders of their own under lang, with the same file names
// as the wavs directly in this folder.
const fs::path kSounds = fs::path(BRICKLING_ASSETS_OUT) / "sounds";

// Peak of a 16-bit PCM wav, 0..1; -1 if it cannot be read.
double Peak(const fs::path& wav) {
  std::ifstream in(wav, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
  // 44 bytes is the usual 12-byte RIFF header, 24-byte fmt chunk and 8-byte data header. A file
  // that could not be opened leaves no bytes and ends here too.
  if (bytes.size() < 44 || std::string(bytes.data(), 4) != "RIFF") return -1;
  size_t at = 12;
  while (at + 8 <= bytes.size()) {
    const std::string id(bytes.data() + at, 4);
    uint32_t len = 0;
    // The length is little-endian, so the highest byte goes in first: bytes 10 02 00 00 (hex) give
    // 0x210, which is 528.
    for (int k = 3; k >= 0; --k) len = len << 8 | static_cast<uint8_t>(bytes[at + 4 + k]);
    at += 8;
    if (id == "data") {
      int peak = 0;
      // Bounded by the file size as well, so a length larger than the file cannot lead past the
      // buffer; an odd last byte is left out.
      for (size_t i = at; i + 1 < std::min(bytes.size(), at + len); i += 2) {
        const int16_t v = static_cast<int16_t>(static_cast<uint8_t>(bytes[i]) | static_cast<uint8_t>(bytes[i + 1]) << 8);
        peak = std::max(peak, std::abs(static_cast<int>(v)));
      }
      return peak / 32768.0;
    }
    // Chunks are padded to an even size: a length of 5 moves on by 6.
    at += len + (len & 1);
  }
  return -1;
}

TEST(PraiseAssets, EveryPraiseInEveryLanguageAndNoneSilent) {
  std::set<std::string> praise;
  for (const auto& e : fs::directory_iterator(kSounds))
    if (e.path().extension() == ".wav" && e.path().stem().string().rfind("praise_", 0) == 0)
      praise.insert(e.path().stem().string());
  ASSERT_GE(praise.size(), 8u);
  std::set<std::string> langs;
  for (const auto& e : fs::directory_iterator(kSounds / "lang")) langs.insert(e.path().filename().string());
  const std::set<std::string> required = {"de", "es", "fr", "it", "nl", "pl", "pt", "sv", "tr"};
  for (const std::string& l : required) EXPECT_TRUE(langs.count(l)) << l;
  for (const std::string& l : langs)
    for (const std::string& p : praise) {
      // A missing file gives -1, which fails only the lower bound.
      const double peak = Peak(kSounds / "lang" / l / (p + ".wav"));
      EXPECT_GT(peak, 0.5) << l << "/" << p << " is missing or nearly silent";
      EXPECT_LT(peak, 0.9) << l << "/" << p << " is too loud";
    }
}

}  // namespace
