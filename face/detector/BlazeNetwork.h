#pragma once
// Our own inference engine for BlazeFace, run fully convolutionally: any input whose sides are
// multiples of 32 gives head grids of (side / head stride) cells. The stem and the blocks before
// the first one a head reads run row by row together: each keeps only its three latest rows, so
// the activations stay in the caches instead of streaming whole tensors through memory (measured
// on one core: a 1280x736 pass at 28 to 31 GMAC/s layer by layer, 35 to 36 row by row; a Full HD
// detection's memory from about 120 MB to 40 MB). Buffers grow to the largest input seen and are
// reused, so steady-state passes allocate nothing. Not thread-safe: each detecting thread owns one.
#include <atomic>
#include <cstddef>
#include <memory>
#include <vector>

#include "AlignedFloats.h"
#include "BlazeWeights.h"
#include "NetworkKernels.h"

namespace zol {

class BlazeNetwork {
 public:
  static constexpr int kSideMultiple = 32;
  static constexpr int kRegressors = 16;

  BlazeNetwork(const BlazeWeights& weights, const NetworkKernels& kernels = SelectKernels());

  // Makes room for a width x height input (both positive multiples of kSideMultiple).
  void Prepare(int width, int height);
  int Width() const { return width; }
  int Height() const { return height; }
  // Row y of the input: 3 floats a pixel (red, green, blue in -1..1), Width() pixels.
  float* InputRow(int y) { return input.data.get() + (size_t(y + 1) * (width + 3) + 1) * 3; }

  // False when `stop` was raised before the end; it is looked at every few rows of every layer,
  // so a stop never waits for more than a sliver of one layer.
  bool Run(const std::atomic<bool>* stop = nullptr);

  // One head's output after Run: per cell (row by row), `anchors` raw scores then `anchors` x 16
  // regressors, `channels` floats a cell. Cell (x, y) is centred on input pixel ((x + 0.5) * stride,
  // (y + 0.5) * stride); regressors are in input pixels.
  struct Head {
    int columns, rows, anchors, channels, stride;
    const float* data;
  };
  int HeadCount() const { return static_cast<int>(weights.heads.size()); }
  Head HeadOutput(int i) const;

 private:
  struct Tensor {
    float* data;
    int width, height, channels;
    int Pitch() const { return (width + 2) * channels; }
    float* Interior(int y) const { return data + (size_t(y + 1) * (width + 2) + 1) * channels; }
  };
  // A layer run row by row keeps its three latest padded rows: padded row r in slot r % 3.
  struct Ring {
    size_t offset;  // into `rings`
    int width, height, channels;
    int written;  // padded rows written below the zero row above: the interior, then the zero row below
    size_t Pitch() const { return size_t(width + 2) * channels; }
  };
  float* RingRow(const Ring& ring, int padded) { return rings.data.get() + ring.offset + (padded % 3) * ring.Pitch(); }
  // All return false when `stop` is raised.
  bool RunStem(const Tensor& out, const std::atomic<bool>* stop);
  bool RunLeading(const Tensor& out, const std::atomic<bool>* stop);
  bool RunBlock(const BlazeBlock& block, const Tensor& in, const Tensor& out, const std::atomic<bool>* stop);
  void StemRow(int y, int outWidth, float* out);
  // One output row of `block` from its three padded input rows (leftmost padding column first).
  void BlockRow(const BlazeBlock& block, const float* const rows[3], int outWidth, float* out);
  bool ReadByHead(size_t block) const;
  void RunHeads(int block, const Tensor& t);
  static void ZeroBorder(const Tensor& t);
  void ZeroInputBorder();

  // Grows, never shrinks, and leaves new memory untouched: its pages are faulted in by the layer
  // that first writes them, where a stop can cut in, not all at once.
  struct Buffer {
    AlignedFloats data;
    void Grow(size_t n);
  };

  const BlazeWeights& weights;
  const NetworkKernels& kernels;
  size_t leading = 0;  // blocks run row by row with the stem; the last of them writes a whole tensor
  int width = 0, height = 0;
  Buffer input;       // (height + 3) x (width + 3) x 3: one zero row and column before, two after
  Buffer ping, pong;  // padded activation tensors
  Buffer rowA, rowB;  // one row of depthwise output / pooled residual / stem taps
  Buffer rings;
  std::vector<Ring> ring;  // of the stem and of every leading block but the last
  std::vector<Buffer> heads;
};

}  // namespace zol
