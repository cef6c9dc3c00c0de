// Decoding, reducing and premultiplying logo pictures, and refusing what is not one.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include "LogoFiles.h"
#include "LogoPicture.h"

namespace {

using brandtest::Bytes;

std::vector<uint8_t> Solid(int w, int h, std::array<uint8_t, 4> c) {
  std::vector<uint8_t> px(size_t(w) * h * 4);
  for (size_t i = 0; i < px.size(); i += 4) std::copy(c.begin(), c.end(), px.begin() + i);
  return px;
}

std::array<int, 4> Texel(const brand::LogoPicture& p, int x, int y) {
  const uint8_t* t = &p.rgba[(size_t(y) * p.width + x) * 4];
  return {t[0], t[1], t[2], t[3]};
}

TEST(ReduceLogo, ShrinksByTheSmallestWholeFactorThatFits) {
  struct Case {
    int w, h, reducedW, reducedH;
  };
  const Case cases[] = {{4096, 1024, 2048, 512}, {5000, 100, 1666, 33}, {2048, 2048, 2048, 2048},
                        {2049, 10, 1024, 5},     {10000, 1, 2000, 1},   {1, 1, 1, 1}};
  for (const Case& c : cases) {
    const auto px = Solid(c.w, c.h, {200, 100, 50, 255});
    const brand::LogoPicture p = brand::reduceLogo(px.data(), c.w, c.h);
    EXPECT_EQ(p.width, c.reducedW) << c.w << "x" << c.h;
    EXPECT_EQ(p.height, c.reducedH) << c.w << "x" << c.h;
    EXPECT_EQ(p.sourceWidth, c.w);
    EXPECT_EQ(p.sourceHeight, c.h);
    // Boxes cut short by a source thinner than the factor still average to the colour.
    EXPECT_EQ(Texel(p, p.width - 1, p.height - 1), (std::array<int, 4>{200, 100, 50, 255}));
  }
}

TEST(ReduceLogo, PremultipliesAndAveragesEachBox) {
  // One texel per case: alpha 0 loses its colour, opaque keeps it, half alpha halves it.
  struct Case {
    std::array<uint8_t, 4> in;
    std::array<int, 4> out;
  };
  const Case cases[] = {{{255, 255, 255, 0}, {0, 0, 0, 0}},
                        {{12, 34, 56, 255}, {12, 34, 56, 255}},
                        {{200, 100, 50, 128}, {100, 50, 25, 128}},  // 200 * 128 / 255 = 100.4
                        {{255, 1, 0, 1}, {1, 0, 0, 1}}};
  for (const Case& c : cases) {
    const auto px = Solid(1, 1, c.in);
    EXPECT_EQ(Texel(brand::reduceLogo(px.data(), 1, 1), 0, 0), c.out);
  }
  // A 4100 x 2 strip reduces by 3: the first box holds two opaque white texels over four
  // transparent red ones, so it averages to a third of white.
  std::vector<uint8_t> strip = Solid(4100, 2, {255, 0, 0, 0});
  for (int x : {0, 1}) std::fill_n(strip.begin() + x * 4, 4, 255);
  const brand::LogoPicture p = brand::reduceLogo(strip.data(), 4100, 2);
  ASSERT_EQ(p.width, 1366);
  ASSERT_EQ(p.height, 1);  // floor(2 / 3) = 0, kept at one row over the two that exist
  EXPECT_EQ(Texel(p, 0, 0), (std::array<int, 4>{85, 85, 85, 85}));
  EXPECT_EQ(Texel(p, 1, 0), (std::array<int, 4>{0, 0, 0, 0}));
}

TEST(DecodeLogo, ReadsEachFormatTheLogoTakes) {
  const uint8_t top[4] = {250, 20, 10, 255}, bottom[4] = {10, 30, 240, 255};
  const zolfx::Image img = brandtest::TwoTone(16, 8, top, bottom);
  struct Case {
    const char* format;
    Bytes file;
    int tolerance;
  };
  const Case cases[] = {{"png", brandtest::EncodePng(img), 0},
                        {"bmp", brandtest::EncodeBmp(img), 0},
                        {"tga", brandtest::EncodeTga(img), 0},
                        {"jpeg", brandtest::EncodeJpeg(img), 12}};
  for (const Case& c : cases) {
    const auto p = brand::decodeLogo(c.file.data(), c.file.size());
    ASSERT_TRUE(p) << c.format;
    EXPECT_EQ(p->width, 16) << c.format;
    EXPECT_EQ(p->height, 8) << c.format;
    // Top row first, not flipped.
    for (int k = 0; k < 3; ++k) {
      EXPECT_NEAR(Texel(*p, 4, 1)[k], top[k], c.tolerance) << c.format;
      EXPECT_NEAR(Texel(*p, 4, 6)[k], bottom[k], c.tolerance) << c.format;
    }
  }
  const Bytes gif = brandtest::RedPixelGif();
  const auto p = brand::decodeLogo(gif.data(), gif.size());
  ASSERT_TRUE(p);
  EXPECT_EQ(Texel(*p, 0, 0), (std::array<int, 4>{255, 0, 0, 255}));
}

TEST(DecodeLogo, RefusesWhatIsNotALogoPicture) {
  const uint8_t white[4] = {255, 255, 255, 255};
  const Bytes png = brandtest::EncodePng(brandtest::TwoTone(64, 64, white, white));
  struct Case {
    const char* what;
    Bytes file;
  };
  const Case cases[] = {
      {"zero bytes", {}},
      {"truncated", Bytes(png.begin(), png.begin() + png.size() / 2)},
      {"signature only", Bytes(png.begin(), png.begin() + 8)},
      {"text", Bytes{'n', 'o', 't', ' ', 'a', ' ', 'p', 'i', 'c', 't', 'u', 'r', 'e'}},
      {"60000 x 60000 header", brandtest::PngHeaderOnly(60000, 60000)},
      {"just over the pixel budget", brandtest::PngHeaderOnly(8192, 4097)},
      {"a format the logo does not take (PPM)",
       Bytes{'P', '6', '\n', '1', ' ', '1', '\n', '2', '5', '5', '\n', 255, 0, 0}},
  };
  for (const Case& c : cases) EXPECT_FALSE(brand::decodeLogo(c.file.data(), c.file.size())) << c.what;
}

TEST(DecodeLogo, CompressedDataInflatingFarBeyondThePictureIsStopped) {
  // 64 x 64 grey needs 64 rows of 65 bytes. The same picture whose data stream goes on inflating
  // to 256 MiB is refused once it outgrows what such a picture may take.
  const Bytes exact = brandtest::ZeroGreyPng(64, 64, 64 * 65);
  const auto picture = brand::decodeLogo(exact.data(), exact.size());
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->width, 64);

  const Bytes bomb = brandtest::ZeroGreyPng(64, 64, size_t(256) << 20);
  EXPECT_FALSE(brand::decodeLogo(bomb.data(), bomb.size()));
}

}  // namespace
