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

// PNG, JPEG and the other formats stb_image reads; false with `error` filled on failure.
bool LoadImage(const std::string& path, Image& out, std::string& error);
bool SavePng(const std::string& path, const Image& image, std::string& error);

// Premultiplied, bottom row first: how a host hands a picture to a plug-in.
std::vector<uint8_t> ToHostPixels(const Image& image);
// The inverse: from a bottom-up, premultiplied read-back to a straight-alpha picture.
Image FromHostPixels(const std::vector<uint8_t>& pixels, int width, int height);

// Box-filtered resize, for fitting pictures into gallery tiles and test fixtures.
Image Resize(const Image& image, int width, int height);

}  // namespace zolfx
