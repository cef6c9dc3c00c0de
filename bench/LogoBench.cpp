// What a logo change costs the frame in which it is found: decoding, reducing and premultiplying
// a PNG of each size, up to the largest picture accepted. The pictures are gradients with a
// checker, encoded in memory, so they compress like drawn artwork rather than like noise.
#include <benchmark/benchmark.h>
#include <stb/stb_image_write.h>

#include <cstdint>
#include <vector>

#include "LogoPicture.h"

namespace {

std::vector<uint8_t> ArtworkPng(int w, int h) {
  std::vector<uint8_t> rgba(size_t(w) * h * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* p = &rgba[(size_t(y) * w + x) * 4];
      p[0] = uint8_t(x * 3);
      p[1] = uint8_t(y * 5);
      p[2] = ((x / 32 + y / 32) % 2) ? 255 : 0;
      p[3] = (x / 64 + y / 64) % 3 ? 255 : 0;
    }
  std::vector<uint8_t> png;
  stbi_write_png_to_func(
      [](void* context, void* data, int size) {
        auto* out = static_cast<std::vector<uint8_t>*>(context);
        out->insert(out->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
      },
      &png, w, h, 4, rgba.data(), w * 4);
  return png;
}

void BM_DecodeLogo(benchmark::State& state) {
  const auto png = ArtworkPng(int(state.range(0)), int(state.range(1)));
  int width = 0;
  for (auto _ : state) {
    const auto picture = brand::decodeLogo(png.data(), png.size());
    width = picture ? picture->width : -1;
    benchmark::DoNotOptimize(width);
  }
  state.counters["file_kb"] = double(png.size()) / 1024;
  state.counters["texture_w"] = width;
}

}  // namespace

BENCHMARK(BM_DecodeLogo)
    ->Args({512, 256})
    ->Args({2048, 2048})
    ->Args({4096, 1024})
    ->Args({8192, 4096})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

BENCHMARK_MAIN();
