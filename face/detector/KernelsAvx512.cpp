// AVX-512 pointwise rows, for processors that run 512-bit multiply-adds at full rate (measured on
// a Zen 5: twice the 256-bit rate; whole network passes 12 to 17 % faster than with AVX2 alone). Compiled with
// -mavx512f: like KernelsAvx2.cpp it defines nothing the rest of the program could share, only intrinsics and functions
// of its own anonymous namespace. Each output is summed in the same order as by the AVX2 kernel, so both give the same
// bits. Depthwise rows and pooling are the AVX2 kernels': 512-bit loads of 24-channel pixels straddle cache lines and
// gained nothing.
#include <immintrin.h>

#include "NetworkKernels.h"

namespace zol {
namespace {

constexpr int kLanes = 16;

// The lanes of the vector starting at channel `first` that lie below channel `end`.
__mmask16 LanesBelow(int first, int end) {
  const int n = end - first;
  return n >= kLanes ? __mmask16(0xFFFF) : n <= 0 ? __mmask16(0) : __mmask16((1u << n) - 1);
}

struct PointwiseArgs {
  int inChannels, outChannels;
  const float* weights;
  const float* bias;
  int residualChannels;
  bool relu;
};

// P pixels times V vectors of 16 output channels from channel `o` (the last one masked to the
// channels there are): the accumulators stay in registers while the input channels stream past.
// IN is the input channel count when known at compile time (0 otherwise): the pixels' inputs are
// then at constant offsets from one pointer.
template <int V, int P, int IN>
inline __attribute__((always_inline)) void PointwiseTile(const PointwiseArgs& a, const float* in, const float* residual,
                                                         int o, float* out) {
  const int inChannels = IN ? IN : a.inChannels;
  __mmask16 mask[V], added[V];
  __m512 acc[P][V];
#pragma GCC unroll 16
  for (int v = 0; v < V; ++v) {
    mask[v] = LanesBelow(o + kLanes * v, a.outChannels);
    added[v] = residual ? mask[v] & LanesBelow(o + kLanes * v, a.residualChannels) : __mmask16(0);
    const __m512 b = _mm512_maskz_loadu_ps(mask[v], a.bias + o + kLanes * v);
#pragma GCC unroll 16
    for (int p = 0; p < P; ++p) acc[p][v] = b;
  }
  const float* w = a.weights + o;
  for (int i = 0; i < inChannels; ++i, w += a.outChannels) {
    __m512 weight[V];
#pragma GCC unroll 16
    for (int v = 0; v < V; ++v) weight[v] = _mm512_maskz_loadu_ps(mask[v], w + kLanes * v);
#pragma GCC unroll 16
    for (int p = 0; p < P; ++p) {
      const __m512 x = _mm512_set1_ps(in[p * inChannels + i]);
#pragma GCC unroll 16
      for (int v = 0; v < V; ++v) acc[p][v] = _mm512_fmadd_ps(x, weight[v], acc[p][v]);
    }
  }
  const __m512 zero = _mm512_setzero_ps();
#pragma GCC unroll 16
  for (int p = 0; p < P; ++p)
#pragma GCC unroll 16
    for (int v = 0; v < V; ++v) {
      const int c = o + kLanes * v;
      __m512 r = acc[p][v];
      if (added[v])
        r = _mm512_mask_add_ps(r, added[v], r, _mm512_maskz_loadu_ps(added[v], residual + p * a.residualChannels + c));
      // max(r, 0) as the AVX2 kernel takes it (0 for NaN and -0).
      if (a.relu) r = _mm512_maskz_mov_ps(_mm512_cmp_ps_mask(r, zero, _CMP_GT_OQ), r);
      _mm512_mask_storeu_ps(out + p * a.outChannels + c, mask[v], r);
    }
}

template <int V, int P, int IN>
void PointwiseChunkOf(const PointwiseArgs& a, const float* in, const float* residual, int width, int o, float* out) {
  int x = 0;
  for (; x + P <= width; x += P)
    PointwiseTile<V, P, IN>(a, in + x * a.inChannels, residual ? residual + x * a.residualChannels : nullptr, o,
                            out + x * a.outChannels);
  for (; x < width; ++x)
    PointwiseTile<V, 1, IN>(a, in + x * a.inChannels, residual ? residual + x * a.residualChannels : nullptr, o,
                            out + x * a.outChannels);
}

// The network's usual input channel counts get code of their own.
template <int V, int P>
void PointwiseChunk(const PointwiseArgs& a, const float* in, const float* residual, int width, int o, float* out) {
  switch (a.inChannels) {
    case 24:
      PointwiseChunkOf<V, P, 24>(a, in, residual, width, o, out);
      break;
    case 48:
      PointwiseChunkOf<V, P, 48>(a, in, residual, width, o, out);
      break;
    case 96:
      PointwiseChunkOf<V, P, 96>(a, in, residual, width, o, out);
      break;
    default:
      PointwiseChunkOf<V, P, 0>(a, in, residual, width, o, out);
  }
}

// Chunks of at most 48 output channels, as many pixels at a time as 24 accumulators hold.
void PointwiseRow(const float* in, int width, int inChannels, int outChannels, const float* weights, const float* bias,
                  const float* residual, int residualChannels, bool relu, float* out) {
  const PointwiseArgs a{inChannels, outChannels, weights, bias, residualChannels, relu};
  for (int o = 0; o < outChannels; o += 3 * kLanes) {
    const int vectors = (outChannels - o + kLanes - 1) / kLanes;
    if (vectors >= 3)
      PointwiseChunk<3, 8>(a, in, residual, width, o, out);
    else if (vectors == 2)
      PointwiseChunk<2, 12>(a, in, residual, width, o, out);
    else
      PointwiseChunk<1, 16>(a, in, residual, width, o, out);
  }
}

}  // namespace

// Only for callers that have checked the processor (Avx512Kernels).
const NetworkKernels& Avx512KernelTable() {
  static const NetworkKernels kernels{Avx2KernelTable().depthwiseRow, PointwiseRow, Avx2KernelTable().maxPoolRow,
                                      "avx512"};
  return kernels;
}

}  // namespace zol
