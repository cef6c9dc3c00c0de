/*
 * Plain C++ versions of the three row kernels, packed into a NetworkKernels table, with the
 * runtime choice between this table and the vector ones. Each processor check is cached in a
 * function-local static, so it runs once per process. SelectKernels prefers AVX-512, which is
 * offered only when the AVX2/FMA check also passes, then AVX2/FMA, then these portable loops.
 */
#include <algorithm>

#include "BlazeWeights.h"
#include "NetworkKernels.h"

namespace zol {
namespace {

void DepthwiseRow(const float* const rows[3], int stride, int width, int channels, const float* weights, float* out) {
  for (int x = 0; x < width; ++x, out += channels) {
    // The taps below only add into out, so each output pixel is zeroed first.
    for (int c = 0; c < channels; ++c) out[c] = 0;
    for (int ky = 0; ky < 3; ++ky)
      for (int kx = 0; kx < 3; ++kx) {
        // Tap kx of output pixel x sits at input pixel x * stride + kx; with stride 2, output
        // pixel 3 reads input pixels 6, 7 and 8.
        const float* src = rows[ky] + (x * stride + kx) * channels;
        const float* w = weights + (ky * 3 + kx) * channels;
        for (int c = 0; c < channels; ++c) out[c] += src[c] * w[c];
      }
  }
}

void PointwiseRow(const float* in, int width, int inChannels, int outChannels, const float* weights, const float* bias,
                  const float* residual, int residualChannels, bool relu, float* out) {
  // Holds one pixel's outputs, so outChannels must be at most BlazeWeights::kMaxChannels.
  float acc[BlazeWeights::kMaxChannels];
  for (int x = 0; x < width; ++x, in += inChannels, out += outChannels) {
    for (int o = 0; o < outChannels; ++o) acc[o] = bias[o];
    for (int i = 0; i < inChannels; ++i) {
      const float v = in[i];
      const float* w = weights + i * outChannels;
      for (int o = 0; o < outChannels; ++o) acc[o] += v * w[o];
    }
    if (residual) {
      // The residual may be narrower than the output: with 24 residual channels and 32 outputs,
      // outputs 24 to 31 get nothing added. The residual pointer advances by its own channel count
      // per pixel.
      for (int o = 0; o < residualChannels; ++o) acc[o] += residual[o];
      residual += residualChannels;
    }
    for (int o = 0; o < outChannels; ++o) out[o] = relu ? std::max(acc[o], 0.0f) : acc[o];
  }
}

void MaxPoolRow(const float* top, const float* bottom, int width, int channels, float* out) {
  for (int x = 0; x < width; ++x, out += channels) {
    // Output pixel x pools input pixels 2x and 2x + 1, so each input row needs at least 2 * width
    // pixels.
    const float* a = top + 2 * x * channels;
    const float* b = bottom + 2 * x * channels;
    for (int c = 0; c < channels; ++c)
      out[c] = std::max(std::max(a[c], a[c + channels]), std::max(b[c], b[c + channels]));
  }
}

}  // namespace

const NetworkKernels& PortableKernels() {
  static const NetworkKernels kernels{DepthwiseRow, PointwiseRow, MaxPoolRow, "portable"};
  return kernels;
}

const NetworkKernels* Avx2Kernels() {
  // Evaluated once, on the first call.
  static const bool supported = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
  return supported ? &Avx2KernelTable() : nullptr;
}

const NetworkKernels* Avx512Kernels() {
  // Goes through Avx2Kernels, so AVX-512 also requires AVX2 and FMA.
  static const bool supported = Avx2Kernels() && __builtin_cpu_supports("avx512f");
  return supported ? &Avx512KernelTable() : nullptr;
}

const NetworkKernels& SelectKernels() {
  // Bound once on the first call; every later call returns the same table.
  static const NetworkKernels& chosen = Avx512Kernels() ? *Avx512Kernels()
                                        : Avx2Kernels() ? *Avx2Kernels()
                                                        : PortableKernels();
  return chosen;
}

}  // namespace zol
