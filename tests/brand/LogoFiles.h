#pragma once
// Logo files built in memory for the brand tests: pictures in each format the logo takes, headers
// that claim absurd sizes, and a PNG whose compressed data inflates far beyond its picture.
#include <cstdint>
#include <string>
#include <vector>

#include "Image.h"

namespace brandtest {

using Bytes = std::vector<uint8_t>;

Bytes EncodePng(const zolfx::Image& image);
Bytes EncodeBmp(const zolfx::Image& image);
Bytes EncodeTga(const zolfx::Image& image);
Bytes EncodeJpeg(const zolfx::Image& image);
// A 1 x 1 GIF whose one pixel is opaque red.
Bytes RedPixelGif();

// A PNG signature and header chunk claiming width x height, 8-bit grey, with no picture data.
Bytes PngHeaderOnly(uint32_t width, uint32_t height);
// A valid width x height 8-bit grey PNG (all black) whose one data chunk inflates to
// `inflatedBytes` zero bytes: the picture's own rows, then whatever more is asked for.
Bytes ZeroGreyPng(uint32_t width, uint32_t height, size_t inflatedBytes);

// A picture of two halves: `top` over `bottom`, straight alpha.
zolfx::Image TwoTone(int width, int height, const uint8_t top[4], const uint8_t bottom[4]);

void WriteFile(const std::string& path, const Bytes& bytes);

}  // namespace brandtest
