// Pictures are checked before they are decoded: a header's size against the file's length and the
// pixel limit; pictures beyond the texture limit are scaled down as they are read.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <vector>

#include "GLTest.h"
#include "Image.h"
#include "ScratchFolder.h"

namespace {

std::vector<unsigned char> Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void Save(const std::string& path, const std::vector<unsigned char>& bytes) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// The first marker of `kind` (0xC0 frame header of a JPEG), or the end.
size_t FindMarker(const std::vector<unsigned char>& jpeg, unsigned char kind) {
  for (size_t i = 2; i + 1 < jpeg.size(); ++i)
    if (jpeg[i] == 0xFF && jpeg[i + 1] == kind) return i;
  return jpeg.size();
}

// A JPEG or PNG header edited to claim another size.
std::vector<unsigned char> ClaimingJpeg(int width, int height) {
  std::vector<unsigned char> jpeg = Bytes(zoltest::SourcePath("samples/astronaut.jpg"));
  const size_t sof = FindMarker(jpeg, 0xC0);
  EXPECT_LT(sof + 9, jpeg.size());
  jpeg[sof + 5] = static_cast<unsigned char>(height >> 8);
  jpeg[sof + 6] = static_cast<unsigned char>(height);
  jpeg[sof + 7] = static_cast<unsigned char>(width >> 8);
  jpeg[sof + 8] = static_cast<unsigned char>(width);
  return jpeg;
}

std::vector<unsigned char> ClaimingPng(int width, int height, size_t padTo) {
  zolfx::Image tiny = zoltest::SolidImage(2, 2, 10, 20, 30);
  std::vector<unsigned char> png = zolfx::EncodePng(tiny);
  // IHDR's width and height follow the 8-byte signature, the chunk length and its name.
  for (int k = 0; k < 4; ++k) {
    png[16 + k] = static_cast<unsigned char>(width >> (24 - 8 * k));
    png[20 + k] = static_cast<unsigned char>(height >> (24 - 8 * k));
  }
  png.resize(std::max(png.size(), padTo), 0);
  return png;
}

TEST(PictureLimitsTest, HeadersAreCheckedBeforeDecoding) {
  zoltest::ScratchFolder dir("picture_limits");
  struct Case {
    const char* name;
    std::vector<unsigned char> bytes;
    const char* reason;
  };
  const Case cases[] = {
      // 52 KB cannot hold 16000 x 16000: every 8 x 8 block costs at least one bit.
      {"huge.jpg", ClaimingJpeg(16000, 16000), "its header claims 16000x16000 pixels, more than its 52618 bytes"},
      {"huge.png", ClaimingPng(9000, 9000, 0), "its header claims 9000x9000 pixels"},
      // Large enough a file for its claim, but past the pixel limit.
      {"big.png", ClaimingPng(9000, 9000, 20000), "9000x9000 is more than the 67 megapixels zolfx reads"},
      {"empty.png", {}, "the file is empty"},
      {"text.png", {'h', 'e', 'l', 'l', 'o'}, "cannot read image"},
  };
  for (const Case& c : cases) {
    Save(dir.Path(c.name), c.bytes);
    zolfx::Image image;
    std::string error;
    EXPECT_FALSE(zolfx::LoadImage(dir.Path(c.name), image, error)) << c.name;
    EXPECT_EQ(error.rfind("cannot read image " + dir.Path(c.name) + ": ", 0), 0u) << error;
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
  }
  zolfx::Image image;
  std::string error;
  EXPECT_FALSE(zolfx::LoadImage(dir.Path(""), image, error));
  EXPECT_NE(error.find("not a file"), std::string::npos) << error;
}

// A picture split into a red first half and a blue second half along its long side.
zolfx::Image Halves(int width, int height) {
  zolfx::Image image = zoltest::SolidImage(width, height, 255, 0, 0);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      if ((width >= height ? x >= width / 2 : y >= height / 2)) {
        image.Pixel(x, y)[0] = 0;
        image.Pixel(x, y)[2] = 255;
      }
  return image;
}

TEST(PictureLimitsTest, PicturesBeyondTheTextureLimitAreScaledDownAsTheyAreRead) {
  zoltest::ScratchFolder dir("picture_scaled");
  struct Case {
    int width, height, readWidth, readHeight;
  };
  const Case cases[] = {{1, 1000000, 1, 16384}, {20000, 100, 16384, 82}, {16384, 3, 16384, 3}};
  for (const Case& c : cases) {
    const std::string path = dir.Path("p.png");
    std::string error;
    ASSERT_TRUE(zolfx::SavePng(path, Halves(c.width, c.height), error)) << error;
    zolfx::Image image;
    ASSERT_TRUE(zolfx::LoadImage(path, image, error)) << error;
    EXPECT_EQ(image.width, c.readWidth);
    EXPECT_EQ(image.height, c.readHeight);
    const bool wide = c.width >= c.height;
    const uint8_t* first = image.Pixel(wide ? image.width / 4 : 0, wide ? 0 : image.height / 4);
    const uint8_t* second = image.Pixel(wide ? image.width * 3 / 4 : 0, wide ? 0 : image.height * 3 / 4);
    EXPECT_EQ(first[0], 255);
    EXPECT_EQ(first[2], 0);
    EXPECT_EQ(second[0], 0);
    EXPECT_EQ(second[2], 255);
  }
}

}  // namespace
