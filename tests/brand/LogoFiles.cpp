/*
 * Builds picture files in memory for the logo tests. Real formats come from stb_image_write
 * through a callback that appends to a byte vector. Grey PNGs are assembled by hand: a signature
 * and header chunk, optionally a data chunk holding a fixed-Huffman zlib stream of zeros, then an
 * end chunk. Each chunk gets its length and CRC from PutChunk.
 */
#include "LogoFiles.h"

#include <stb/stb_image_write.h>

#include <fstream>

namespace brandtest {
namespace {

// stb calls this once per piece of output, so the vector grows with the encoded file in order.
void Append(void* context, void* data, int size) {
  auto* out = static_cast<Bytes*>(context);
  auto* bytes = static_cast<const uint8_t*>(data);
  out->insert(out->end(), bytes, bytes + size);
}

uint32_t Crc32(const uint8_t* data, size_t size) {
  uint32_t crc = 0xFFFFFFFFu;
  for (size_t i = 0; i < size; ++i) {
    crc ^= data[i];
    // The mask 0 - (crc & 1) is all ones when the low bit is set and zero otherwise, so the
    // polynomial is XORed in only then, without a branch.
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

void PutBE32(Bytes& out, uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) out.push_back(uint8_t(v >> s));
}

// The CRC covers the type and the data but not the length, so both are joined into one buffer
// before checksumming.
void PutChunk(Bytes& png, const char type[4], const Bytes& data) {
  PutBE32(png, uint32_t(data.size()));
  Bytes typed(type, type + 4);
  typed.insert(typed.end(), data.begin(), data.end());
  png.insert(png.end(), typed.begin(), typed.end());
  PutBE32(png, Crc32(typed.data(), typed.size()));
}

Bytes PngStart(uint32_t width, uint32_t height) {
  Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  Bytes header;
  PutBE32(header, width);
  PutBE32(header, height);
  header.insert(header.end(), {8, 0, 0, 0, 0});  // 8-bit grey, deflate, no filter method, not interlaced
  PutChunk(png, "IHDR", header);
  return png;
}

// Deflate bits go in from the least significant bit of each byte; Huffman codes most significant
// bit first.
class BitWriter {
 public:
  void Bits(uint32_t value, int count) {
    for (int i = 0; i < count; ++i) Bit((value >> i) & 1u);
  }
  void Code(uint32_t code, int length) {
    for (int i = length - 1; i >= 0; --i) Bit((code >> i) & 1u);
  }
  // Bits left in a partly filled byte are padded with zeros above them.
  Bytes Finish() {
    if (used) bytes.push_back(current);
    return bytes;
  }

 private:
  // Bits fill each byte from bit 0 upward; `used` counts the bits already placed in `current`.
  void Bit(uint32_t b) {
    current |= uint8_t(b << used);
    if (++used == 8) {
      bytes.push_back(current);
      current = 0;
      used = 0;
    }
  }
  Bytes bytes;
  uint8_t current = 0;
  int used = 0;
};

// A zlib stream of n zero bytes with the fixed Huffman code: one literal 0, then copies of 258
// bytes at distance 1 (13 bits each), then literals for the rest.
Bytes ZlibZeros(size_t n) {
  BitWriter w;
  w.Bits(1, 1);  // final block
  w.Bits(1, 2);  // fixed Huffman codes
  size_t done = 0;
  auto literalZero = [&] {
    w.Code(0x30, 8);
    ++done;
  };
  // A copy at distance 1 needs a byte before it, so the first zero is always a literal.
  if (n > 0) literalZero();
  // Example: n = 520 gives one literal, two copies (517 bytes), then three more literals.
  while (n - done >= 258) {
    w.Code(0xC5, 8);  // length code 285: 258 bytes
    w.Code(0, 5);     // distance code 0: 1 byte back
    done += 258;
  }
  while (done < n) literalZero();
  w.Code(0, 7);  // end of block
  // 0x78 0x01 read as one 16-bit number is a multiple of 31, as the zlib header check requires.
  Bytes out = {0x78, 0x01};
  const Bytes body = w.Finish();
  out.insert(out.end(), body.begin(), body.end());
  // For n zero bytes Adler-32 keeps its low sum at 1 and adds that 1 to the high sum n times, so n
  // = 3 gives 0x00030001.
  const uint32_t adler = (uint32_t(n % 65521) << 16) | 1u;
  PutBE32(out, adler);
  return out;
}

}  // namespace

Bytes EncodePng(const zolfx::Image& image) {
  Bytes out;
  // The row stride is width * 4 because the image is four bytes per pixel.
  stbi_write_png_to_func(Append, &out, image.width, image.height, 4, image.rgba.data(), image.width * 4);
  return out;
}

Bytes EncodeBmp(const zolfx::Image& image) {
  Bytes out;
  stbi_write_bmp_to_func(Append, &out, image.width, image.height, 4, image.rgba.data());
  return out;
}

Bytes EncodeTga(const zolfx::Image& image) {
  Bytes out;
  stbi_write_tga_to_func(Append, &out, image.width, image.height, 4, image.rgba.data());
  return out;
}

Bytes EncodeJpeg(const zolfx::Image& image) {
  Bytes out;
  stbi_write_jpg_to_func(Append, &out, image.width, image.height, 4, image.rgba.data(), 100);
  return out;
}

Bytes RedPixelGif() {
  return {'G', 'I', 'F', '8', '9', 'a',  1, 0, 1, 0, 0x80, 0, 0, 0xFF, 0, 0, 0, 0,    0,    0x21, 0xF9, 4,
          0,   0,   0,   0,   0,   0x2C, 0, 0, 0, 0, 1,    0, 1, 0,    0, 2, 2, 0x44, 0x01, 0,    0x3B};
}

Bytes PngHeaderOnly(uint32_t width, uint32_t height) {
  Bytes png = PngStart(width, height);
  PutChunk(png, "IEND", {});
  return png;
}

Bytes ZeroGreyPng(uint32_t width, uint32_t height, size_t inflatedBytes) {
  Bytes png = PngStart(width, height);
  PutChunk(png, "IDAT", ZlibZeros(inflatedBytes));
  PutChunk(png, "IEND", {});
  return png;
}

zolfx::Image TwoTone(int width, int height, const uint8_t top[4], const uint8_t bottom[4]) {
  zolfx::Image img;
  img.width = width;
  img.height = height;
  img.rgba.resize(size_t(width) * height * 4);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      for (int c = 0; c < 4; ++c) img.Pixel(x, y)[c] = (y < height / 2 ? top : bottom)[c];
  return img;
}

void WriteFile(const std::string& path, const Bytes& bytes) {
  // An existing file at the path is overwritten from its start.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

}  // namespace brandtest
