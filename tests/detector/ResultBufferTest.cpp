// facedetect_cnn's contract: the result buffer's byte layout, the inputs it refuses, and one
// network per thread.
#include <gtest/gtest.h>

#include <cstring>
#include <thread>

#include "DetectorPictures.h"
#include "FaceDetectCnn.h"
#include "GLTest.h"

namespace zoltest {
namespace {

int LittleEndian(const unsigned char* bytes, int size) {
  unsigned value = 0;
  for (int i = size - 1; i >= 0; --i) value = value << 8 | bytes[i];
  return size == 2 ? static_cast<int16_t>(value) : static_cast<int32_t>(value);
}

// The buffer is handed over one byte past an aligned address, between two guard bytes.
TEST(ResultBuffer, LayoutReadBackByteByByte) {
  const zolfx::Image grace = LoadSample("grace_hopper.jpg");
  std::vector<uint8_t> bgr = ToBgr(grace);
  std::vector<unsigned char> storage(kFaceDetectResultBytes + 2, 0xA5);
  unsigned char* buffer = storage.data() + 1;
  const int* count = facedetect_cnn(buffer, bgr.data(), grace.width, grace.height, grace.width * 3);
  ASSERT_EQ(static_cast<const void*>(count), static_cast<const void*>(buffer));
  ASSERT_EQ(KeptAtDefaults(Detect(grace), grace.width).size(), 1u);
  ASSERT_GE(LittleEndian(buffer, 4), 1);
  EXPECT_EQ(storage.front(), 0xA5);
  EXPECT_EQ(storage.back(), 0xA5);

  int r[kFaceDetectRecordShorts];
  for (int i = 0; i < kFaceDetectRecordShorts; ++i) r[i] = LittleEndian(buffer + 4 + 2 * i, 2);
  EXPECT_GE(r[0], 45);
  EXPECT_LE(r[0], 100);
  // Box around the face (x 125..272, y 105..252 by eye), y downward.
  EXPECT_NEAR(r[1], 125, 15);
  EXPECT_NEAR(r[2], 105, 15);
  EXPECT_NEAR(r[1] + r[3], 272, 15);
  EXPECT_NEAR(r[2] + r[4], 252, 15);
  // Eyes behind the glasses at about (170, 147) and (231, 145), the nose tip at (205, 180), the
  // mouth corners at about (180, 211) and (232, 209).
  const int expected[10] = {170, 147, 231, 145, 205, 180, 180, 211, 232, 209};
  for (int i = 0; i < 10; ++i) EXPECT_NEAR(r[5 + i], expected[i], 10) << "landmark value " << i;
  EXPECT_EQ(r[15], 0);
}

TEST(ResultBuffer, RecordsMatchTheDecodedList) {
  const zolfx::Image pair = SideBySide(LoadSample("astronaut.jpg"), LoadSample("grace_hopper.jpg"));
  std::vector<uint8_t> bgr = ToBgr(pair);
  std::vector<unsigned char> buffer(kFaceDetectResultBytes);
  const int* count = facedetect_cnn(buffer.data(), bgr.data(), pair.width, pair.height, pair.width * 3);
  ASSERT_NE(count, nullptr);
  const std::vector<FaceRecord> faces = Detect(pair);
  ASSERT_EQ(*count, static_cast<int>(faces.size()));
  ASSERT_GE(faces.size(), 2u);
  EXPECT_EQ(LittleEndian(buffer.data() + 4 + 32 + 2, 2), faces[1].x);
  EXPECT_EQ(LittleEndian(buffer.data() + 4 + 32 + 8, 2), faces[1].h);
}

struct BadInput {
  const char* name;
  bool nullImage;
  int width, height, step;
};

class RefusedInput : public ::testing::TestWithParam<BadInput> {};

// A picture the detector refuses is never read: the pixel buffer here holds one small picture,
// whatever size the call claims.
TEST_P(RefusedInput, GivesNoFaces) {
  const BadInput& in = GetParam();
  std::vector<unsigned char> pixels(64 * 64 * 3, 128);
  std::vector<unsigned char> buffer(kFaceDetectResultBytes, 0x7F);
  const int* count =
      facedetect_cnn(buffer.data(), in.nullImage ? nullptr : pixels.data(), in.width, in.height, in.step);
  ASSERT_NE(count, nullptr);
  EXPECT_EQ(*count, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedInput,
    ::testing::Values(BadInput{"NullImage", true, 64, 64, 192}, BadInput{"TooNarrow", false, 15, 64, 45},
                      BadInput{"TooLow", false, 64, 15, 192}, BadInput{"NegativeSize", false, -64, 64, 192},
                      BadInput{"WiderThan8192", false, 9000, 16, 27000},
                      BadInput{"TallerThan8192", false, 16, 9000, 48},
                      BadInput{"Over40MegaPixels", false, 8000, 6000, 24000}, BadInput{"ZeroStep", false, 64, 64, 0},
                      BadInput{"StepShorterThanARow", false, 64, 64, 191}),
    [](const auto& info) { return info.param.name; });

TEST(ResultBuffer, NullBufferGivesNull) {
  std::vector<unsigned char> pixels(64 * 64 * 3, 128);
  EXPECT_EQ(facedetect_cnn(nullptr, pixels.data(), 64, 64, 192), nullptr);
  EXPECT_EQ(facedetect_cnn(nullptr, nullptr, 0, 0, 0), nullptr);
}

// Rows padded beyond width x 3 bytes: the padding is skipped, not read as pixels.
TEST(ResultBuffer, HonoursTheRowStep) {
  const zolfx::Image grace = LoadSample("grace_hopper.jpg");
  const std::vector<uint8_t> packed = ToBgr(grace);
  const int step = grace.width * 3 + 40;
  std::vector<uint8_t> padded(static_cast<size_t>(step) * grace.height, 255);
  for (int y = 0; y < grace.height; ++y)
    std::memcpy(&padded[static_cast<size_t>(y) * step], &packed[static_cast<size_t>(y) * grace.width * 3],
                grace.width * 3);
  std::vector<unsigned char> buffer(kFaceDetectResultBytes);
  facedetect_cnn(buffer.data(), padded.data(), grace.width, grace.height, step);
  const std::vector<FaceRecord> expected = Detect(grace);
  ASSERT_GE(expected.size(), 1u);
  ASSERT_EQ(LittleEndian(buffer.data(), 4), static_cast<int>(expected.size()));
  EXPECT_EQ(LittleEndian(buffer.data() + 4 + 2, 2), expected[0].x);
  EXPECT_EQ(LittleEndian(buffer.data() + 4 + 6, 2), expected[0].w);
}

// Threads detecting at the same time each use their own network and get the same answers as a
// single thread.
TEST(ResultBuffer, ThreadsDetectIndependently) {
  const zolfx::Image astronaut = LoadSample("astronaut.jpg"), grace = LoadSample("grace_hopper.jpg");
  const std::vector<FaceRecord> expectA = Detect(astronaut), expectG = Detect(grace);
  ASSERT_GE(expectA.size(), 1u);
  ASSERT_GE(expectG.size(), 1u);
  std::vector<FaceRecord> gotA[3], gotG[3];
  std::thread a([&] {
    for (auto& r : gotA) r = Detect(astronaut);
  });
  std::thread g([&] {
    for (auto& r : gotG) r = Detect(grace);
  });
  a.join();
  g.join();
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(gotA[i].size(), expectA.size());
    ASSERT_EQ(gotG[i].size(), expectG.size());
    EXPECT_EQ(std::memcmp(&gotA[i][0], &expectA[0], sizeof(FaceRecord)), 0);
    EXPECT_EQ(std::memcmp(&gotG[i][0], &expectG[0], sizeof(FaceRecord)), 0);
  }
}

}  // namespace
}  // namespace zoltest
