// The logo fuzz entry point over damaged copies of a small picture in each format: every
// truncation, and every byte of the headers set to values that mark sizes, counts and offsets.
// Each build checks the decoder against such files even where libFuzzer is not available.
#include <gtest/gtest.h>

#include <random>

#include "LogoFiles.h"
#include "LogoFuzzEntry.h"

namespace {

using brandtest::Bytes;

std::vector<std::pair<const char*, Bytes>> Seeds() {
  const uint8_t a[4] = {250, 20, 10, 255}, b[4] = {10, 30, 240, 128};
  const zolfx::Image img = brandtest::TwoTone(12, 6, a, b);
  return {{"png", brandtest::EncodePng(img)}, {"bmp", brandtest::EncodeBmp(img)},
          {"tga", brandtest::EncodeTga(img)}, {"jpeg", brandtest::EncodeJpeg(img)},
          {"gif", brandtest::RedPixelGif()},  {"grey png", brandtest::ZeroGreyPng(9, 5, 9 * 6)}};
}

TEST(LogoFuzzReplay, DamagedPicturesDecodeSafelyOrNotAtAll) {
  static const uint8_t kValues[] = {0x00, 0x01, 0x7F, 0x80, 0xFE, 0xFF};
  std::mt19937 random(12);
  for (const auto& [format, seed] : Seeds()) {
    ASSERT_TRUE(logofuzz::FuzzDecodeLogo(seed.data(), seed.size())) << format;
    for (size_t n = 0; n < seed.size(); ++n)
      ASSERT_TRUE(logofuzz::FuzzDecodeLogo(seed.data(), n)) << format << " cut to " << n;
    for (size_t at = 0; at < std::min<size_t>(seed.size(), 96); ++at)
      for (uint8_t v : kValues) {
        Bytes damaged = seed;
        damaged[at] = v;
        ASSERT_TRUE(logofuzz::FuzzDecodeLogo(damaged.data(), damaged.size()))
            << format << " byte " << at << " = " << int(v);
      }
    for (int round = 0; round < 300; ++round) {  // a few flipped bits anywhere
      Bytes damaged = seed;
      for (int k = 0; k < 3; ++k) damaged[random() % damaged.size()] ^= uint8_t(1u << (random() % 8));
      ASSERT_TRUE(logofuzz::FuzzDecodeLogo(damaged.data(), damaged.size())) << format << " round " << round;
    }
  }
}

}  // namespace
