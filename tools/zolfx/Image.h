#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace zolfx {

// An 8-bit RGBA picture with straight alpha, top row first.
struct Image {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;

  bool Empty() const { return width <= 0 || height <= 0; }
  uint8_t* Pixel(int x, int y) { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
  const uint8_t* Pixel(int x, int y) const { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
};

// Pictures of more pixels than this are refused before they are decoded.
constexpr long long kMaxPicturePixels = 8192LL * 8192;
// Pictures wider or taller than this are scaled down as they are read (the largest texture that
// common OpenGL drivers take).
constexpr int kMaxPictureSide = 16384;

// PNG, JPEG and the other formats stb_image reads; false with `error` filled on failure. The size a
// file's header claims is checked against the file's length and the pixel limit before decoding.
bool LoadImage(const std::string& path, Image& out, std::string& error);
// PNG file contents; empty when the picture cannot be encoded.
std::vector<uint8_t> EncodePng(const Image& image);
// Writes a PNG through a temporary file, every write checked.
bool SavePng(const std::string& path, const Image& image, std::string& error);

// Premultiplied, bottom row first: how a host hands a picture to a plug-in.
std::vector<uint8_t> ToHostPixels(const Image& image);
// The inverse: from a bottom-up, premultiplied read-back to a straight-alpha picture.
Image FromHostPixels(const std::vector<uint8_t>& pixels, int width, int height);

// Box-filtered resize, for fitting pictures into gallery tiles and test fixtures.
Image Resize(const Image& image, int width, int height);
// Scales a picture: area-averaged along an axis that shrinks, bilinear along one that grows.
Image ScalePicture(const Image& image, int width, int height);
// The part of a picture from (x0, y0), viewWidth x viewHeight in pixel units (fractions allowed,
// outside the picture its edge pixels repeat), drawn into a width x height picture.
Image RenderView(const Image& image, double x0, double y0, double viewWidth, double viewHeight, int width, int height);
// The largest size of the picture's aspect ratio within `maxSide` on both sides, at least 1 x 1.
void FitInside(int width, int height, int maxSide, int& fittedWidth, int& fittedHeight);

}  // namespace zolfx
