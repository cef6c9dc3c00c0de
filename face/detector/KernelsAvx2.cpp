// AVX2/FMA kernels. This file is compiled with -mavx2 -mfma: it must not define or instantiate
// anything the rest of the program could share (inline functions of headers, templates of the
// standard library), or the linker might pick this copy for code that runs without AVX2. Only
// intrinsics and functions of its own anonymous namespace are used here.
#include <immintrin.h>

#include "NetworkKernels.h"

namespace zol {
namespace {

// Columns are taken in blocks of kColumnBlock pixels, every channel group of a block before the next
// block: the three input rows of a block then stay in the first-level cache across the groups.
constexpr int kColumnBlock = 32;

// `width` outputs of one group of 8 channels, any stride.
void DepthwiseColumns(const float* const rows[3], int offset, int stride, int width, int channels, const __m256 w[9],
                      float* out) {
  const float* row0 = rows[0] + offset;
  const float* row1 = rows[1] + offset;
  const float* row2 = rows[2] + offset;
  const int step = stride * channels;
  for (int x = 0; x < width; ++x, row0 += step, row1 += step, row2 += step, out += channels) {
    __m256 a = _mm256_mul_ps(_mm256_loadu_ps(row0), w[0]);
    __m256 b = _mm256_mul_ps(_mm256_loadu_ps(row1), w[3]);
    __m256 d = _mm256_mul_ps(_mm256_loadu_ps(row2), w[6]);
    a = _mm256_fmadd_ps(_mm256_loadu_ps(row0 + channels), w[1], a);
    b = _mm256_fmadd_ps(_mm256_loadu_ps(row1 + channels), w[4], b);
    d = _mm256_fmadd_ps(_mm256_loadu_ps(row2 + channels), w[7], d);
    a = _mm256_fmadd_ps(_mm256_loadu_ps(row0 + 2 * channels), w[2], a);
    b = _mm256_fmadd_ps(_mm256_loadu_ps(row1 + 2 * channels), w[5], b);
    d = _mm256_fmadd_ps(_mm256_loadu_ps(row2 + 2 * channels), w[8], d);
    _mm256_storeu_ps(out, _mm256_add_ps(_mm256_add_ps(a, b), d));
  }
}

// Stride 1, two neighbouring outputs at a time: they share two of their four input columns.
void DepthwisePairs(const float* const rows[3], int offset, int width, int channels, const __m256 w[9], float* out) {
  int x = 0;
  for (; x + 2 <= width; x += 2, offset += 2 * channels, out += 2 * channels) {
    __m256 outer0 = _mm256_setzero_ps(), outer1 = _mm256_setzero_ps();
    __m256 middle0 = _mm256_setzero_ps(), middle1 = _mm256_setzero_ps();
    for (int ky = 0; ky < 3; ++ky) {
      const float* r = rows[ky] + offset;
      const __m256 p0 = _mm256_loadu_ps(r), p1 = _mm256_loadu_ps(r + channels);
      const __m256 p2 = _mm256_loadu_ps(r + 2 * channels), p3 = _mm256_loadu_ps(r + 3 * channels);
      __m256& s0 = ky == 1 ? middle0 : outer0;
      __m256& s1 = ky == 1 ? middle1 : outer1;
      s0 = _mm256_fmadd_ps(p0, w[3 * ky], s0);
      s1 = _mm256_fmadd_ps(p1, w[3 * ky], s1);
      s0 = _mm256_fmadd_ps(p1, w[3 * ky + 1], s0);
      s1 = _mm256_fmadd_ps(p2, w[3 * ky + 1], s1);
      s0 = _mm256_fmadd_ps(p2, w[3 * ky + 2], s0);
      s1 = _mm256_fmadd_ps(p3, w[3 * ky + 2], s1);
    }
    _mm256_storeu_ps(out, _mm256_add_ps(outer0, middle0));
    _mm256_storeu_ps(out + channels, _mm256_add_ps(outer1, middle1));
  }
  if (x < width) DepthwiseColumns(rows, offset, 1, width - x, channels, w, out);
}

void DepthwiseRow(const float* const rows[3], int stride, int width, int channels, const float* weights, float* out) {
  for (int x0 = 0; x0 < width; x0 += kColumnBlock) {
    const int n = width - x0 < kColumnBlock ? width - x0 : kColumnBlock;
    const int block = x0 * stride * channels;
    float* o = out + x0 * channels;
    for (int c = 0; c < channels; c += 8) {
      __m256 w[9];
      for (int k = 0; k < 9; ++k) w[k] = _mm256_loadu_ps(weights + k * channels + c);
      if (stride == 1)
        DepthwisePairs(rows, block + c, n, channels, w, o + c);
      else
        DepthwiseColumns(rows, block + c, stride, n, channels, w, o + c);
    }
  }
}

struct PointwiseArgs {
  int inChannels, outChannels;
  const float* weights;
  const float* bias;
  int residualChannels;
  bool relu;
};

// P pixels times V vectors of 8 output channels, starting at output channel `o`: the accumulators
// stay in registers while the input channels stream past.
template <int V, int P>
inline __attribute__((always_inline)) void PointwiseTile(const PointwiseArgs& a, const float* in, const float* residual,
                                                         int o, float* out) {
  __m256 acc[P][V];
#pragma GCC unroll 16
  for (int v = 0; v < V; ++v) {
    const __m256 b = _mm256_loadu_ps(a.bias + o + 8 * v);
#pragma GCC unroll 16
    for (int p = 0; p < P; ++p) acc[p][v] = b;
  }
  const float* w = a.weights + o;
  for (int i = 0; i < a.inChannels; ++i, w += a.outChannels) {
#pragma GCC unroll 16
    for (int p = 0; p < P; ++p) {
      const __m256 x = _mm256_broadcast_ss(in + p * a.inChannels + i);
#pragma GCC unroll 16
      for (int v = 0; v < V; ++v) acc[p][v] = _mm256_fmadd_ps(x, _mm256_loadu_ps(w + 8 * v), acc[p][v]);
    }
  }
  const __m256 zero = _mm256_setzero_ps();
#pragma GCC unroll 16
  for (int p = 0; p < P; ++p)
#pragma GCC unroll 16
    for (int v = 0; v < V; ++v) {
      const int c = o + 8 * v;
      __m256 r = acc[p][v];
      if (residual && c < a.residualChannels)
        r = _mm256_add_ps(r, _mm256_loadu_ps(residual + p * a.residualChannels + c));
      if (a.relu) r = _mm256_max_ps(r, zero);
      _mm256_storeu_ps(out + p * a.outChannels + c, r);
    }
}

template <int V, int P>
void PointwiseChunk(const PointwiseArgs& a, const float* in, const float* residual, int width, int o, float* out) {
  int x = 0;
  for (; x + P <= width; x += P)
    PointwiseTile<V, P>(a, in + x * a.inChannels, residual ? residual + x * a.residualChannels : nullptr, o,
                        out + x * a.outChannels);
  for (; x < width; ++x)
    PointwiseTile<V, 1>(a, in + x * a.inChannels, residual ? residual + x * a.residualChannels : nullptr, o,
                        out + x * a.outChannels);
}

void PointwiseRow(const float* in, int width, int inChannels, int outChannels, const float* weights, const float* bias,
                  const float* residual, int residualChannels, bool relu, float* out) {
  const PointwiseArgs a{inChannels, outChannels, weights, bias, residualChannels, relu};
  const int vectors = outChannels / 8;
  int o = 0;
  if (vectors % 3 == 0) {
    for (; o < outChannels; o += 24) PointwiseChunk<3, 4>(a, in, residual, width, o, out);
    return;
  }
  for (; outChannels - o >= 32; o += 32) PointwiseChunk<4, 2>(a, in, residual, width, o, out);
  switch ((outChannels - o) / 8) {
    case 3:
      PointwiseChunk<3, 4>(a, in, residual, width, o, out);
      break;
    case 2:
      PointwiseChunk<2, 6>(a, in, residual, width, o, out);
      break;
    case 1:
      PointwiseChunk<1, 8>(a, in, residual, width, o, out);
      break;
    default:
      break;
  }
}

void MaxPoolRow(const float* top, const float* bottom, int width, int channels, float* out) {
  for (int x = 0; x < width; ++x, out += channels) {
    const float* a = top + 2 * x * channels;
    const float* b = bottom + 2 * x * channels;
    for (int c = 0; c < channels; c += 8) {
      const __m256 top = _mm256_max_ps(_mm256_loadu_ps(a + c), _mm256_loadu_ps(a + c + channels));
      const __m256 bottom = _mm256_max_ps(_mm256_loadu_ps(b + c), _mm256_loadu_ps(b + c + channels));
      _mm256_storeu_ps(out + c, _mm256_max_ps(top, bottom));
    }
  }
}

}  // namespace

// Only for callers that have checked the processor (Avx2Kernels).
const NetworkKernels& Avx2KernelTable() {
  static const NetworkKernels kernels{DepthwiseRow, PointwiseRow, MaxPoolRow, "avx2"};
  return kernels;
}

}  // namespace zol
