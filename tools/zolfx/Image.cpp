/*
 * Reads pictures through stb_image into straight-alpha RGBA. It refuses a file whose header claims
 * more pixels than its length could hold or than kMaxPicturePixels, and it shrinks any side longer
 * than kMaxPictureSide after decoding. EncodePng and SavePng go the other way, with SavePng
 * handing the bytes to WriteFileSafely. ToHostPixels and FromHostPixels flip the rows and
 * premultiply or unpremultiply alpha for a plug-in host. Resize box-filters, RenderView samples a
 * fractional view bilinearly with several samples per pixel where it shrinks, and ScalePicture
 * picks between the two.
 */
#include "Image.h"

#include <stb/stb_image.h>
#include <stb/stb_image_write.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

#include "OutputFile.h"

namespace zolfx {

namespace {

enum class PictureFormat { kPng, kJpeg, kOther };

// Reads up to four bytes and then rewinds, so stb_image starts again from the first byte; a file
// shorter than either signature counts as kOther.
PictureFormat Sniff(std::FILE* f) {
  unsigned char magic[4] = {};
  const size_t n = std::fread(magic, 1, sizeof magic, f);
  std::rewind(f);
  if (n == 4 && magic[0] == 0x89 && magic[1] == 'P' && magic[2] == 'N' && magic[3] == 'G') return PictureFormat::kPng;
  if (n >= 2 && magic[0] == 0xFF && magic[1] == 0xD8) return PictureFormat::kJpeg;
  return PictureFormat::kOther;
}

// The fewest bytes a file of this format can hold a w x h picture in. A PNG row is a filter byte
// and at least one bit per pixel, and deflate packs at most 1032 bytes into one. A JPEG codes
// every 8 x 8 block's first coefficient with at least one bit.
double MinimumFileBytes(PictureFormat format, double w, double h) {
  switch (format) {
    case PictureFormat::kPng:
      // Example: a 1000 x 1000 PNG needs at least 1000 * (1 + 125) / 1032 bytes, about 122.
      return h * (1.0 + std::ceil(w / 8.0)) / 1032.0;
    case PictureFormat::kJpeg:
      // Example: a 1000 x 1000 JPEG has 125 * 125 blocks, so it needs at least 15625 / 8 bytes,
      // about 1953.
      return std::ceil(w / 8.0) * std::ceil(h / 8.0) / 8.0;
    default:
      // Other formats get no length check, so only the pixel limit guards them.
      return 0.0;
  }
}

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

}  // namespace

bool LoadImage(const std::string& path, Image& out, std::string& error) {
  auto fail = [&](const std::string& why) {
    error = "cannot read image " + path + ": " + why;
    return false;
  };
  struct stat st {};
  // Calling stat before fopen tells a missing file, a folder and an empty file apart, each with
  // its own reason.
  if (stat(path.c_str(), &st) != 0) return fail(std::strerror(errno));
  if (!S_ISREG(st.st_mode)) return fail("not a file");
  if (st.st_size == 0) return fail("the file is empty");
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
  if (!file) return fail(std::strerror(errno));
  const PictureFormat format = Sniff(file.get());
  int w = 0, h = 0, channels = 0;
  // Only the header is read here, so the size checks below run before any pixels are decoded.
  if (!stbi_info_from_file(file.get(), &w, &h, &channels) || w <= 0 || h <= 0) {
    const char* reason = stbi_failure_reason();
    return fail(reason ? reason : "not a picture");
  }
  const std::string claimed = std::to_string(w) + "x" + std::to_string(h);
  if (static_cast<double>(st.st_size) < MinimumFileBytes(format, w, h))
    return fail("its header claims " + claimed + " pixels, more than its " + std::to_string(st.st_size) +
                " bytes can hold (a damaged file?)");
  // The product is taken in long long so that a large w * h cannot overflow int; with the 8192 x
  // 8192 limit the message says 67 megapixels.
  if (static_cast<long long>(w) * h > kMaxPicturePixels)
    return fail(claimed + " is more than the " + std::to_string(kMaxPicturePixels / 1000000) +
                " megapixels zolfx reads");
  // Asking for 4 channels makes every source, grey or RGB, decode to RGBA, while `channels` still
  // reports the file's own count.
  unsigned char* data = stbi_load_from_file(file.get(), &w, &h, &channels, 4);
  if (!data) {
    const char* reason = stbi_failure_reason();
    return fail(reason ? reason : "cannot decode");
  }
  out.width = w;
  out.height = h;
  // The decoded buffer is copied and then freed at once, so `out` owns its pixels.
  out.rgba.assign(data, data + static_cast<size_t>(w) * h * 4);
  stbi_image_free(data);
  int fw = w, fh = h;
  // A picture within the pixel limit can still have a side longer than kMaxPictureSide: 20000 x
  // 3000 is 60 megapixels and is box-filtered down to 16384 x 2458.
  FitInside(w, h, kMaxPictureSide, fw, fh);
  if (fw != w || fh != h) out = Resize(out, fw, fh);
  return true;
}

std::vector<uint8_t> EncodePng(const Image& image) {
  std::vector<uint8_t> bytes;
  if (image.Empty()) return bytes;
  // The writer may call this several times, and each chunk is appended in order.
  auto append = [](void* context, void* data, int size) {
    auto* target = static_cast<std::vector<uint8_t>*>(context);
    target->insert(target->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
  };
  if (!stbi_write_png_to_func(append, &bytes, image.width, image.height, 4, image.rgba.data(), image.width * 4))
    bytes.clear();
  return bytes;
}

bool SavePng(const std::string& path, const Image& image, std::string& error) {
  const std::vector<uint8_t> bytes = EncodePng(image);
  if (bytes.empty()) {
    error = "cannot write PNG " + path + ": the picture cannot be encoded";
    return false;
  }
  return WriteFileSafely(path, bytes.data(), bytes.size(), error);
}

std::vector<uint8_t> ToHostPixels(const Image& image) {
  // rgba must hold width * height * 4 bytes; output row y comes from source row height - 1 - y.
  std::vector<uint8_t> out(image.rgba.size());
  for (int y = 0; y < image.height; ++y) {
    const uint8_t* src = image.Pixel(0, image.height - 1 - y);
    uint8_t* dst = &out[static_cast<size_t>(y) * image.width * 4];
    for (int x = 0; x < image.width; ++x, src += 4, dst += 4) {
      const unsigned a = src[3];
      // Premultiplies with rounding: colour 200 at alpha 128 gives (25600 + 127) / 255 = 100.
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
    // `pixels` must hold width * height * 4 bytes, and nothing here checks its size.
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
  // Each output pixel averages the source block from floor(x * sx) up to ceil((x + 1) * sx), at
  // least one pixel wide. Shrinking 10 columns to 4 gives sx 2.5, so column 0 averages source
  // columns 0 to 2 and column 1 averages 2 to 4, and a pixel that straddles the boundary counts
  // whole in both. When growing, each block is a single pixel, which is repeated.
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
      // Adding 0.5 rounds the average to the nearest byte.
      for (int c = 0; c < 4; ++c) out.Pixel(x, y)[c] = static_cast<uint8_t>(sum[c] / n + 0.5);
    }
  }
  return out;
}

namespace {

// Bilinear sample of channel values at (x, y) in pixel units, centres at half pixels, edges clamped.
void SampleBilinear(const Image& image, double x, double y, double out[4]) {
  // Subtracting 0.5 puts pixel centres on whole numbers, and the clamp makes any point outside the
  // picture take its edge pixel.
  x = std::clamp(x - 0.5, 0.0, image.width - 1.0);
  y = std::clamp(y - 0.5, 0.0, image.height - 1.0);
  const int x0 = static_cast<int>(x), y0 = static_cast<int>(y);
  // On the last row or column x1 equals x0, so the weight fx falls on the same pixel.
  const int x1 = std::min(x0 + 1, image.width - 1), y1 = std::min(y0 + 1, image.height - 1);
  const double fx = x - x0, fy = y - y0;
  const uint8_t *a = image.Pixel(x0, y0), *b = image.Pixel(x1, y0), *c = image.Pixel(x0, y1), *d = image.Pixel(x1, y1);
  for (int k = 0; k < 4; ++k) out[k] = (a[k] * (1 - fx) + b[k] * fx) * (1 - fy) + (c[k] * (1 - fx) + d[k] * fx) * fy;
}

}  // namespace

Image ScalePicture(const Image& image, int width, int height) {
  // Same size returns a copy, shrinking on both axes uses the box filter, and growing on either
  // axis goes through RenderView over the whole picture.
  if (width == image.width && height == image.height) return image;
  if (width <= image.width && height <= image.height) return Resize(image, width, height);
  return RenderView(image, 0, 0, image.width, image.height, width, height);
}

Image RenderView(const Image& image, double x0, double y0, double viewWidth, double viewHeight, int width, int height) {
  Image out;
  out.width = width;
  out.height = height;
  out.rgba.resize(static_cast<size_t>(width) * height * 4);
  // width and height must be positive; sx and sy are picture pixels per output pixel.
  const double sx = viewWidth / width, sy = viewHeight / height;
  // Where the view shrinks the picture, several samples per pixel average its footprint.
  const int nx = std::max(1, static_cast<int>(std::ceil(sx))), ny = std::max(1, static_cast<int>(std::ceil(sy)));
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      double sum[4] = {0, 0, 0, 0}, v[4];
      for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i) {
          // Samples sit at (i + 0.5) / nx across each output pixel: a 1000-pixel view drawn into
          // 300 pixels gives sx about 3.33 and nx 4, so 16 samples per output pixel.
          SampleBilinear(image, x0 + (x + (i + 0.5) / nx) * sx, y0 + (y + (j + 0.5) / ny) * sy, v);
          for (int k = 0; k < 4; ++k) sum[k] += v[k];
        }
      for (int k = 0; k < 4; ++k) out.Pixel(x, y)[k] = static_cast<uint8_t>(sum[k] / (nx * ny) + 0.5);
    }
  return out;
}

void FitInside(int width, int height, int maxSide, int& fittedWidth, int& fittedHeight) {
  // scale never exceeds 1, so a picture that already fits keeps its size.
  const double scale = std::min(1.0, double(maxSide) / std::max(width, height));
  // The clamp keeps a thin side from rounding to 0: 100 x 1 fitted into 10 gives 10 x 0.1, which
  // rounds to 0 and is raised to 1.
  fittedWidth = std::clamp(static_cast<int>(std::lround(width * scale)), 1, maxSide);
  fittedHeight = std::clamp(static_cast<int>(std::lround(height * scale)), 1, maxSide);
}

}  // namespace zolfx
