#pragma once
// The weights of a BlazeFace network as converted at build time (export_blazeface.py): a stem
// convolution, a chain of depthwise-pointwise blocks and two heads. The tensors are copied out of the
// file onto a cache-line boundary, each one starting on a 32-byte boundary.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "AlignedFloats.h"

namespace zol {

struct BlazeBlock {
  int in = 0, out = 0;  // channels, multiples of 8
  int stride = 1;       // 1 or 2
  bool residual = false;
  const float* depthwise = nullptr;  // [3][3][in]
  const float* pointwise = nullptr;  // [in][out]
  const float* bias = nullptr;       // [out]
};

struct BlazeHead {
  int block = 0;                     // the block whose output it reads
  int anchors = 0;                   // anchors per grid cell
  int out = 0;                       // channels: one raw score per anchor, then 16 regressors per anchor, zero-padded
  const float* pointwise = nullptr;  // [block's out][out]
  const float* bias = nullptr;
};

struct BlazeWeights {
  static constexpr int kStemTaps = 5 * 5 * 3;
  static constexpr int kMaxChannels = 256;

  int trainedSide = 0;  // the input side the model was trained at
  int stemOut = 0;
  const float* stem = nullptr;  // [5][5][3][stemOut]
  const float* stemBias = nullptr;
  std::vector<BlazeBlock> blocks;
  std::vector<BlazeHead> heads;
  AlignedFloats storage;  // every tensor above points into it

  // Reads the converted file; false (and the weights left empty) when it is truncated or does not
  // describe a network the engine runs.
  bool Parse(const unsigned char* bytes, size_t size);
  // Total stride from the input to a head's grid.
  int HeadStride(const BlazeHead& head) const;
};

}  // namespace zol
