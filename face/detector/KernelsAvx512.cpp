// AVX-512 pointwise rows, for processors that run 512-bit multiply-adds at full rate (measured on
// a Zen 5: twice the 256-bit rate; whole network passes about a fifth faster than with AVX2
// alone). Compiled with -mavx512f: like KernelsAvx2.cpp it defines nothing the rest of the program
// could share, only intrinsics and functions of its own anonymous namespace. Each output is summed
// in the same order as by the AVX2 kernel, so both give the same bits. Depthwise rows and pooling
// are the AVX2 kernels': 512-bit loads of 24-channel pixels straddle cache lines and gained
// nothing.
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

// 24 output channels, two pixels at a time: their 48 outputs are three whole vectors, the middle
// one half the first pixel's and half the second's. `twice` holds the bias, then each input
// channel's weights, each twice over ([1 + inChannels][48]). P pairs a tile.
template <int P, int IN>
inline __attribute__((always_inline)) void PairTile(const PointwiseArgs& a, const float* twice, const float* in,
                                                    const float* residual, float* out) {
  constexpr int kRun = 48;
  const int inChannels = IN ? IN : a.inChannels;
  __m512 acc[P][3];
  const __m512 b0 = _mm512_loadu_ps(twice), b1 = _mm512_loadu_ps(twice + 16), b2 = _mm512_loadu_ps(twice + 32);
#pragma GCC unroll 16
  for (int p = 0; p < P; ++p) acc[p][0] = b0, acc[p][1] = b1, acc[p][2] = b2;
  const float* w = twice + kRun;
  for (int i = 0; i < inChannels; ++i, w += kRun) {
    const __m512 w0 = _mm512_loadu_ps(w), w1 = _mm512_loadu_ps(w + 16), w2 = _mm512_loadu_ps(w + 32);
#pragma GCC unroll 16
    for (int p = 0; p < P; ++p) {
      const __m512 first = _mm512_set1_ps(in[2 * p * inChannels + i]);
      const __m512 second = _mm512_set1_ps(in[(2 * p + 1) * inChannels + i]);
      acc[p][0] = _mm512_fmadd_ps(first, w0, acc[p][0]);
      acc[p][1] = _mm512_fmadd_ps(_mm512_mask_blend_ps(0xFF00, first, second), w1, acc[p][1]);
      acc[p][2] = _mm512_fmadd_ps(second, w2, acc[p][2]);
    }
  }
  const __m512 zero = _mm512_setzero_ps();
#pragma GCC unroll 16
  for (int p = 0; p < P; ++p)
#pragma GCC unroll 16
    for (int v = 0; v < 3; ++v) {
      __m512 r = acc[p][v];
      if (residual) r = _mm512_add_ps(r, _mm512_loadu_ps(residual + p * kRun + 16 * v));
      if (a.relu) r = _mm512_maskz_mov_ps(_mm512_cmp_ps_mask(r, zero, _CMP_GT_OQ), r);
      _mm512_storeu_ps(out + p * kRun + 16 * v, r);
    }
}

template <int IN>
void PairRow(const PointwiseArgs& a, const float* in, const float* residual, int width, float* out) {
  constexpr int kRun = 48, kPairs = 8;
  float twice[(1 + 96) * kRun];
  for (int o = 0; o < 24; ++o) twice[o] = twice[24 + o] = a.bias[o];
  for (int i = 0; i < a.inChannels; ++i)
    for (int o = 0; o < 24; ++o) twice[(1 + i) * kRun + o] = twice[(1 + i) * kRun + 24 + o] = a.weights[i * 24 + o];
  const int pairs = width / 2;
  int p = 0;
  for (; p + kPairs <= pairs; p += kPairs)
    PairTile<kPairs, IN>(a, twice, in + 2 * p * a.inChannels, residual ? residual + p * kRun : nullptr, out + p * kRun);
  for (; p < pairs; ++p)
    PairTile<1, IN>(a, twice, in + 2 * p * a.inChannels, residual ? residual + p * kRun : nullptr, out + p * kRun);
  if (width % 2) {
    const int x = width - 1;
    PointwiseTile<2, 1, 0>(a, in + x * a.inChannels, residual ? residual + x * 24 : nullptr, 0, out + x * 24);
  }
}

// Chunks of at most 48 output channels, as many pixels at a time as 24 accumulators hold.
void PointwiseRow(const float* in, int width, int inChannels, int outChannels, const float* weights, const float* bias,
                  const float* residual, int residualChannels, bool relu, float* out) {
  const PointwiseArgs a{inChannels, outChannels, weights, bias, residualChannels, relu};
  if (outChannels == 24 && inChannels <= 96 && (!residual || residualChannels == 24)) {
    if (inChannels == 24)
      PairRow<24>(a, in, residual, width, out);
    else
      PairRow<0>(a, in, residual, width, out);
    return;
  }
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
