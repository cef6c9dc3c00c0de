#pragma once
// Pictures for the detector tests: the samples, variants made from them, and the detector run on
// them with its result buffer decoded.
#include <cstdint>
#include <vector>

#include "Image.h"

namespace zoltest {

struct FaceRecord {
  int score, x, y, w, h;
  int rightEyeX, rightEyeY, leftEyeX, leftEyeY, noseX, noseY, mouth1X, mouth1Y, mouth2X, mouth2Y;
  int unused;
};

zolfx::Image Mirrored(const zolfx::Image& image);
zolfx::Image Darkened(const zolfx::Image& image, float factor);
zolfx::Image Narrowed(const zolfx::Image& image, int width);
// Two pictures next to each other on black, top-aligned.
zolfx::Image SideBySide(const zolfx::Image& left, const zolfx::Image& right);
// The width x height part of `image` whose top-left corner is at x, y.
zolfx::Image Crop(const zolfx::Image& image, int x, int y, int width, int height);
// Grace Hopper's portrait cut to 200x200 around her face, which is 147 pixels wide in it.
zolfx::Image GraceFace(const zolfx::Image& graceHopperSample);
// `patch` copied into `canvas` with its top-left corner at x, y.
void Paste(zolfx::Image& canvas, const zolfx::Image& patch, int x, int y);

// Blue, green, red bytes, top row first, rows packed.
std::vector<uint8_t> ToBgr(const zolfx::Image& image);

// Runs facedetect_cnn and decodes the records.
std::vector<FaceRecord> Detect(const zolfx::Image& image);
std::vector<FaceRecord> DetectBgr(std::vector<uint8_t>& bgr, int width, int height);
// The records the tracker keeps at its default settings (Min_Confidence 0.45, strict faces on):
// plausible faces (the worker's test) scoring at least 45, or 30 when narrower than 0.04 of the
// picture's width.
std::vector<FaceRecord> KeptAtDefaults(const std::vector<FaceRecord>& faces, int pictureWidth);
// Detect, then KeptAtDefaults.
std::vector<FaceRecord> DetectKept(const zolfx::Image& image);

}  // namespace zoltest
