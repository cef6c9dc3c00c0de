/*
 * Builds the detector's test pictures out of RGBA images and runs facedetect_cnn on them. The
 * picture helpers copy whole four-byte pixels through Image::Pixel and return new images, leaving
 * their inputs untouched, except Paste, which writes into its canvas. Detection turns RGBA into
 * packed BGR, runs facedetect_cnn, and widens its int16 records into FaceRecord values. The kept
 * set is those records filtered by the worker's plausibility test and a score floor.
 */
#include "DetectorPictures.h"

#include <algorithm>
#include <cstring>

#include "DetectionMapping.h"
#include "FaceDetectCnn.h"

namespace zoltest {

zolfx::Image Mirrored(const zolfx::Image& image) {
  zolfx::Image out = image;
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) std::memcpy(out.Pixel(image.width - 1 - x, y), image.Pixel(x, y), 4);
  return out;
}

zolfx::Image Darkened(const zolfx::Image& image, float factor) {
  zolfx::Image out = image;
  for (size_t i = 0; i < out.rgba.size(); ++i)
    if (i % 4 != 3) out.rgba[i] = static_cast<uint8_t>(out.rgba[i] * factor + 0.5f);
  return out;
}

zolfx::Image Narrowed(const zolfx::Image& image, int width) {
  // Height keeps the aspect with truncation: 384x450 narrowed to width 160 gives 450*160/384 =
  // 187.
  return zolfx::Resize(image, width, image.height * width / image.width);
}

void Paste(zolfx::Image& canvas, const zolfx::Image& patch, int x, int y) {
  // Nothing is clipped: the patch must lie wholly inside the canvas at x, y.
  for (int row = 0; row < patch.height; ++row)
    std::memcpy(canvas.Pixel(x, y + row), patch.Pixel(0, row), static_cast<size_t>(patch.width) * 4);
}

zolfx::Image Crop(const zolfx::Image& image, int x, int y, int width, int height) {
  zolfx::Image out;
  out.width = width;
  out.height = height;
  out.rgba.resize(static_cast<size_t>(width) * height * 4);
  for (int row = 0; row < height; ++row)
    std::memcpy(out.Pixel(0, row), image.Pixel(x, y + row), static_cast<size_t>(width) * 4);
  return out;
}

zolfx::Image GraceFace(const zolfx::Image& graceHopperSample) {
  return Crop(graceHopperSample, 100, 80, 200, 200);
}

zolfx::Image SideBySide(const zolfx::Image& left, const zolfx::Image& right) {
  zolfx::Image out;
  out.width = left.width + right.width;
  out.height = std::max(left.height, right.height);
  // The zero fill keeps the area below the shorter picture black.
  out.rgba.assign(static_cast<size_t>(out.width) * out.height * 4, 0);
  Paste(out, left, 0, 0);
  Paste(out, right, left.width, 0);
  return out;
}

std::vector<uint8_t> ToBgr(const zolfx::Image& image) {
  std::vector<uint8_t> bgr(static_cast<size_t>(image.width) * image.height * 3);
  for (size_t i = 0, n = static_cast<size_t>(image.width) * image.height; i < n; ++i) {
    bgr[i * 3 + 0] = image.rgba[i * 4 + 2];
    bgr[i * 3 + 1] = image.rgba[i * 4 + 1];
    bgr[i * 3 + 2] = image.rgba[i * 4 + 0];
  }
  return bgr;
}

std::vector<FaceRecord> Detect(const zolfx::Image& image) {
  std::vector<uint8_t> bgr = ToBgr(image);
  return DetectBgr(bgr, image.width, image.height);
}

std::vector<FaceRecord> DetectBgr(std::vector<uint8_t>& bgr, int width, int height) {
  std::vector<unsigned char> buffer(kFaceDetectResultBytes);
  const int* count = facedetect_cnn(buffer.data(), bgr.data(), width, height, width * 3);
  // A null count pointer is read as no faces.
  std::vector<FaceRecord> faces(count ? *count : 0);
  static_assert(sizeof(FaceRecord) == kFaceDetectRecordShorts * sizeof(int));
  for (size_t i = 0; i < faces.size(); ++i) {
    int16_t shorts[kFaceDetectRecordShorts];
    // Records start after the 4-byte count; each int16 is widened to int so the all-int FaceRecord
    // can be filled in one copy, and the static_assert checks that the sizes agree.
    std::memcpy(shorts, buffer.data() + 4 + i * sizeof(shorts), sizeof(shorts));
    int values[kFaceDetectRecordShorts];
    std::copy(shorts, shorts + kFaceDetectRecordShorts, values);
    std::memcpy(&faces[i], values, sizeof(values));
  }
  return faces;
}

std::vector<FaceRecord> KeptAtDefaults(const std::vector<FaceRecord>& faces, int pictureWidth) {
  std::vector<FaceRecord> kept;
  for (const FaceRecord& f : faces) {
    int16_t record[kFaceDetectRecordShorts];
    std::copy_n(&f.score, kFaceDetectRecordShorts, record);
    // Narrow faces get the lower floor: in a 640-wide picture the cut is 25.6 pixels, so a
    // 24-pixel face needs 30 and a 32-pixel one needs 45.
    if (zol::IsPlausibleFace(record) && f.score >= (f.w < 0.04 * pictureWidth ? 30 : 45)) kept.push_back(f);
  }
  return kept;
}

std::vector<FaceRecord> DetectKept(const zolfx::Image& image) {
  return KeptAtDefaults(Detect(image), image.width);
}

}  // namespace zoltest
