#include "Image.h"

#include <algorithm>
#include <cmath>

#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

namespace zolfx {

bool LoadImage(const std::string& path, Image& out, std::string& error) {
  int w = 0, h = 0, channels = 0;
  unsigned char* data = stbi_load(path.c_str(), &w, &h, &channels, 4);
  if (!data) {
    const char* reason = stbi_failure_reason();
    error = "cannot read image " + path + (reason ? std::string(": ") + reason : std::string());
    return false;
  }
  out.width = w;
  out.height = h;
  out.rgba.assign(data, data + static_cast<size_t>(w) * h * 4);
  stbi_image_free(data);
  return true;
}

bool SavePng(const std::string& path, const Image& image, std::string& error) {
  if (image.Empty() || !stbi_write_png(path.c_str(), image.width, image.height, 4, image.rgba.data(), image.width * 4)) {
    error = "cannot write PNG " + path;
    return false;
  }
  return true;
}

std::vector<uint8_t> ToHostPixels(const Image& image) {
  std::vector<uint8_t> out(image.rgba.size());
  for (int y = 0; y < image.height; ++y) {
    const uint8_t* src = image.Pixel(0, image.height - 1 - y);
    uint8_t* dst = &out[static_cast<size_t>(y) * image.width * 4];
    for (int x = 0; x < image.width; ++x, src += 4, dst += 4) {
      const unsigned a = src[3];
      for (int c = 0; c < 3; ++c) dst[c] = static_cast<uint8_t>((src[c] * a + 127) / 255);
      dst[3] = static_cast<uint8_t>(a);
    }
  }
  return out;
}

Image FromHostPixels(const std::vector<uint8_t>& pixels, int width, int height) {
  Image img;
  img.width = width;
  img.height = height;
  img.rgba.resize(static_cast<size_t>(width) * height * 4);
  for (int y = 0; y < height; ++y) {
    const uint8_t* src = &pixels[static_cast<size_t>(height - 1 - y) * width * 4];
    uint8_t* dst = img.Pixel(0, y);
    for (int x = 0; x < width; ++x, src += 4, dst += 4) {
      const unsigned a = src[3];
      for (int c = 0; c < 3; ++c)
        dst[c] = a ? static_cast<uint8_t>(std::min(255u, (src[c] * 255u + a / 2) / a)) : 0;
      dst[3] = static_cast<uint8_t>(a);
    }
  }
  return img;
}

Image Resize(const Image& image, int width, int height) {
  Image out;
  out.width = width;
  out.height = height;
  out.rgba.resize(static_cast<size_t>(width) * height * 4);
  const double sx = double(image.width) / width, sy = double(image.height) / height;
  for (int y = 0; y < height; ++y) {
    const int y0 = int(y * sy), y1 = std::max(y0 + 1, std::min(image.height, int(std::ceil((y + 1) * sy))));
    for (int x = 0; x < width; ++x) {
      const int x0 = int(x * sx), x1 = std::max(x0 + 1, std::min(image.width, int(std::ceil((x + 1) * sx))));
      double sum[4] = {0, 0, 0, 0};
      for (int yy = y0; yy < y1; ++yy)
        for (int xx = x0; xx < x1; ++xx)
          for (int c = 0; c < 4; ++c) sum[c] += image.Pixel(xx, yy)[c];
      const double n = double(y1 - y0) * (x1 - x0);
      for (int c = 0; c < 4; ++c) out.Pixel(x, y)[c] = static_cast<uint8_t>(sum[c] / n + 0.5);
    }
  }
  return out;
}

}  // namespace zolfx
