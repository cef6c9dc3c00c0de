#pragma once
// The inner loops of the BlazeFace engine, one image row at a time, on channel-innermost tensors
// (pixel after pixel, each pixel's channels contiguous; channel counts are multiples of 8).
// Three implementations: portable C++, AVX2/FMA and AVX-512; SelectKernels picks the fastest the
// processor runs.

namespace zol {

struct NetworkKernels {
  // out[x][c] = sum over ky, kx < 3 of rows[ky][(x * stride + kx) * channels + c] *
  // weights[(ky * 3 + kx) * channels + c], for x < width. rows[ky] is the leftmost tap of pixel 0 in
  // input row ky; the three rows need not be evenly spaced in memory.
  void (*depthwiseRow)(const float* const rows[3], int stride, int width, int channels, const float* weights,
                       float* out);
  // out[x][o] = bias[o] + sum over i of in[x * inChannels + i] * weights[i * outChannels + o]
  //             + (o < residualChannels ? residual[x * residualChannels + o] : 0),
  // then clamped at 0 when `relu`; `residual` may be null. `inChannels` need not be a multiple of 8.
  void (*pointwiseRow)(const float* in, int width, int inChannels, int outChannels, const float* weights,
                       const float* bias, const float* residual, int residualChannels, bool relu, float* out);
  // out[x][c] = max of pixels 2x and 2x + 1 of rows `top` and `bottom`.
  void (*maxPoolRow)(const float* top, const float* bottom, int width, int channels, float* out);
  const char* name;
};

const NetworkKernels& PortableKernels();
// The AVX2/FMA table itself; call only after checking the processor.
const NetworkKernels& Avx2KernelTable();
// Null when the processor or the build has no AVX2 and FMA.
const NetworkKernels* Avx2Kernels();
// The AVX-512 table itself; call only after checking the processor.
const NetworkKernels& Avx512KernelTable();
// Null when the processor has no AVX-512 (with AVX2 and FMA beside it).
const NetworkKernels* Avx512Kernels();
// AVX-512, else AVX2/FMA where the processor has it, the portable loops otherwise.
const NetworkKernels& SelectKernels();

}  // namespace zol
