/*
 * Prepare sizes every buffer for one input size, the caller fills InputRow, Run executes the
 * layers and HeadOutput exposes the head grids. Run zeroes the input border, then either runs the
 * stem whole or lets RunLeading interleave the stem and leading blocks row by row through rings.
 * After that it runs each remaining block over whole tensors, alternating ping and pong, and calls
 * RunHeads after each. Every layer's output keeps a one-pixel zero border, which BlockRow's
 * three-row reads use as padding.
 */
#include "BlazeNetwork.h"

#include <algorithm>
#include <cstring>

namespace zol {
namespace {

constexpr int kRowsBetweenStopChecks = 8;

bool Stopped(const std::atomic<bool>* stop, int row) {
  // A null stop never stops; otherwise the flag is loaded only on rows that are multiples of 8.
  return row % kRowsBetweenStopChecks == 0 && stop && stop->load(std::memory_order_relaxed);
}

}  // namespace

void BlazeNetwork::Buffer::Grow(size_t n) {
  if (n > data.size()) data.Allocate(n);
}

BlazeNetwork::BlazeNetwork(const BlazeWeights& weights, const NetworkKernels& kernels)
    : weights(weights), kernels(kernels), heads(weights.heads.size()) {
  // Row by row as far as no head needs a whole tensor.
  while (leading < weights.blocks.size() && !ReadByHead(leading)) ++leading;
  ring.resize(leading);
}

bool BlazeNetwork::ReadByHead(size_t block) const {
  return std::any_of(weights.heads.begin(), weights.heads.end(),
                     [block](const BlazeHead& h) { return h.block == static_cast<int>(block); });
}

void BlazeNetwork::Prepare(int w, int h) {
  width = w;
  height = h;
  input.Grow(size_t(h + 3) * (w + 3) * 3);
  // rowA holds either a stem row's taps or a block's depthwise row, so the larger of the two is
  // kept. Sizing a block's row by its input width also bounds a stride-2 block's narrower output.
  size_t row = size_t(w / 2) * BlazeWeights::kStemTaps, rowFloats = 0;
  int cw = w / 2, ch = h / 2;
  // Whole tensors only from the last leading block on; the layers before it keep rings.
  size_t largest = leading == 0 ? size_t(cw + 2) * (ch + 2) * weights.stemOut : 0;
  if (leading > 0) ring[0] = {0, cw, ch, weights.stemOut, 0};
  for (size_t i = 0; i < weights.blocks.size(); ++i) {
    const BlazeBlock& b = weights.blocks[i];
    row = std::max(row, size_t(cw) * b.in);
    cw /= b.stride;
    ch /= b.stride;
    // Whole tensors exist from block leading - 1 on, plus the stem when leading is 0. Ping and
    // pong each take the largest, since either may hold any of them.
    if (i + 1 >= leading) largest = std::max(largest, size_t(cw + 2) * (ch + 2) * b.out);
    if (i + 1 < leading) ring[i + 1] = {ring[i].offset + 3 * ring[i].Pitch(), cw, ch, b.out, 0};
  }
  if (leading > 0) rowFloats = ring[leading - 1].offset + 3 * ring[leading - 1].Pitch();
  ping.Grow(largest);
  pong.Grow(largest);
  rowA.Grow(row);
  rowB.Grow(row);
  rings.Grow(rowFloats);
  for (size_t i = 0; i < heads.size(); ++i) {
    const BlazeHead& head = weights.heads[i];
    const int stride = weights.HeadStride(head);
    heads[i].Grow(size_t(w / stride) * (h / stride) * head.out);
  }
}

bool BlazeNetwork::Run(const std::atomic<bool>* stop) {
  ZeroInputBorder();
  Tensor current{ping.data.get(), width / 2, height / 2, weights.stemOut};
  if (leading == 0) {
    if (!RunStem(current, stop)) return false;
  } else {
    for (size_t i = 0; i < leading; ++i) {
      current.width /= weights.blocks[i].stride;
      current.height /= weights.blocks[i].stride;
    }
    current.channels = weights.blocks[leading - 1].out;
    if (!RunLeading(current, stop)) return false;
  }
  for (size_t i = leading; i < weights.blocks.size(); ++i) {
    const BlazeBlock& block = weights.blocks[i];
    // This always writes the buffer the current tensor is not in, so a block never reads and
    // writes the same memory.
    const Tensor next{current.data == ping.data.get() ? pong.data.get() : ping.data.get(), current.width / block.stride,
                      current.height / block.stride, block.out};
    if (!RunBlock(block, current, next, stop)) return false;
    RunHeads(static_cast<int>(i), next);
    current = next;
  }
  return true;
}

// The 5x5 stride-2 stem as a pointwise product over each output pixel's 75 input taps.
void BlazeNetwork::StemRow(int y, int outWidth, float* out) {
  const int pitch = (width + 3) * 3;
  float* taps = rowA.data.get();
  for (int x = 0; x < outWidth; ++x)
    for (int ky = 0; ky < 5; ++ky, taps += 15)
      std::memcpy(taps, input.data.get() + size_t(2 * y + ky) * pitch + 2 * x * 3, 15 * sizeof(float));
  kernels.pointwiseRow(rowA.data.get(), outWidth, BlazeWeights::kStemTaps, weights.stemOut, weights.stem,
                       weights.stemBias, nullptr, 0, true, out);
}

bool BlazeNetwork::RunStem(const Tensor& out, const std::atomic<bool>* stop) {
  for (int y = 0; y < out.height; ++y) {
    if (Stopped(stop, y)) return false;
    StemRow(y, out.width, out.Interior(y));
  }
  ZeroBorder(out);
  return true;
}

// Layer 0 is the stem, layer j the leading block j - 1; every layer but the last writes its ring,
// one padded row a step (the interior rows, then the zero row below them), the last writes `out`.
// The deepest layer whose input rows are ready always goes first, so a ring's oldest row is only
// overwritten once its reader is done with it.
bool BlazeNetwork::RunLeading(const Tensor& out, const std::atomic<bool>* stop) {
  const size_t last = leading;
  // The row writes below only touch the interior of a ring row, so the side columns stay zero from
  // this fill for the whole pass.
  std::fill_n(rings.data.get(), rings.data.size(), 0.0f);  // the zero rows above and the side columns
  for (Ring& r : ring) r.written = 0;
  int outRows = 0;
  const auto written = [&](size_t j) { return j == last ? outRows : ring[j].written; };
  const auto ready = [&](size_t j) {
    // A ring is finished once its zero row below, padded row height + 1, is written.
    if (j < last && ring[j].written > ring[j].height) return false;
    if (j == last && outRows == out.height) return false;
    if (j == 0 || (j < last && ring[j].written == ring[j].height)) return true;
    // The last padded input row the next output row reads.
    const int y = written(j);
    // Stride 1 reads padded rows y..y+2 and stride 2 reads 2y+1..2y+3. Example: with stride 2,
    // output row 4 needs padded input rows up to 11 written.
    return (weights.blocks[j - 1].stride == 1 ? y + 2 : 2 * y + 3) <= ring[j - 1].written;
  };
  for (int step = 0; outRows < out.height; ++step) {
    if (Stopped(stop, step)) return false;
    size_t j = last;
    while (j > 0 && !ready(j)) --j;
    if (!ready(j)) break;
    const int y = written(j);
    float* target = j == last ? out.Interior(y) : RingRow(ring[j], y + 1) + ring[j].channels;
    if (j < last && y == ring[j].height) {
      // The zero row below needs no input; it clears a whole slot, which still holds a stale
      // interior row.
      std::fill_n(RingRow(ring[j], y + 1), ring[j].Pitch(), 0.0f);
    } else if (j == 0) {
      StemRow(y, ring[0].width, target);
    } else {
      const BlazeBlock& block = weights.blocks[j - 1];
      const int first = block.stride == 1 ? y : 2 * y + 1;
      const float* rows[3] = {RingRow(ring[j - 1], first), RingRow(ring[j - 1], first + 1),
                              RingRow(ring[j - 1], first + 2)};
      BlockRow(block, rows, j == last ? out.width : ring[j].width, target);
    }
    if (j == last)
      ++outRows;
    else
      ++ring[j].written;
  }
  ZeroBorder(out);
  return true;
}

// out = relu(pointwise(depthwise(in)) + residual). Stride 1 pads one pixel on every side; stride 2
// pads one pixel after the last row and column only, so its rows start at the first real column.
void BlazeNetwork::BlockRow(const BlazeBlock& block, const float* const rows[3], int outWidth, float* out) {
  const int c = block.in;
  const float* residual = nullptr;
  if (block.stride == 1) {
    // Stride-1 rows start at the left padding column, so output x reads padded columns x..x+2.
    kernels.depthwiseRow(rows, 1, outWidth, c, block.depthwise, rowA.data.get());
    // The residual is the centre input row's interior, `in` channels wide; Parse requires out >=
    // in.
    if (block.residual) residual = rows[1] + c;
  } else {
    const float* const taps[3] = {rows[0] + c, rows[1] + c, rows[2] + c};
    kernels.depthwiseRow(taps, 2, outWidth, c, block.depthwise, rowA.data.get());
    if (block.residual) {
      // For stride 2, the residual is a 2x2 max pool over the first two tap rows, which are real
      // rows 2y and 2y+1.
      kernels.maxPoolRow(taps[0], taps[1], outWidth, c, rowB.data.get());
      residual = rowB.data.get();
    }
  }
  kernels.pointwiseRow(rowA.data.get(), outWidth, c, block.out, block.pointwise, block.bias, residual, c, true, out);
}

bool BlazeNetwork::RunBlock(const BlazeBlock& block, const Tensor& in, const Tensor& out,
                            const std::atomic<bool>* stop) {
  const size_t pitch = in.Pitch();
  for (int y = 0; y < out.height; ++y) {
    if (Stopped(stop, y)) return false;
    const float* first = in.data + size_t(block.stride == 1 ? y : 2 * y + 1) * pitch;
    const float* rows[3] = {first, first + pitch, first + 2 * pitch};
    BlockRow(block, rows, out.width, out.Interior(y));
  }
  ZeroBorder(out);
  return true;
}

void BlazeNetwork::RunHeads(int block, const Tensor& t) {
  for (size_t i = 0; i < heads.size(); ++i) {
    const BlazeHead& head = weights.heads[i];
    if (head.block != block) continue;
    // This passes false where BlockRow passes true, and no residual. Cells are packed row by row
    // without padding.
    for (int y = 0; y < t.height; ++y)
      kernels.pointwiseRow(t.Interior(y), t.width, t.channels, head.out, head.pointwise, head.bias, nullptr, 0, false,
                           heads[i].data.get() + size_t(y) * t.width * head.out);
  }
}

BlazeNetwork::Head BlazeNetwork::HeadOutput(int i) const {
  const BlazeHead& head = weights.heads[i];
  const int stride = weights.HeadStride(head);
  return {width / stride, height / stride, head.anchors, head.out, stride, heads[i].data.get()};
}

void BlazeNetwork::ZeroBorder(const Tensor& t) {
  const size_t pitch = t.Pitch();
  // Zeroes padded rows 0 and height + 1, and the left and right padding columns of every interior
  // row.
  std::fill_n(t.data, pitch, 0.0f);
  std::fill_n(t.data + (t.height + 1) * pitch, pitch, 0.0f);
  for (int y = 1; y <= t.height; ++y) {
    std::fill_n(t.data + y * pitch, t.channels, 0.0f);
    std::fill_n(t.data + y * pitch + size_t(t.width + 1) * t.channels, t.channels, 0.0f);
  }
}

void BlazeNetwork::ZeroInputBorder() {
  const size_t pitch = size_t(width + 3) * 3;
  std::fill_n(input.data.get(), pitch, 0.0f);
  // This is cleared on every pass because a Prepare for another width moves the border onto memory
  // that held pixels, and InputRow writes never touch it. Rows height + 1 and height + 2, and two
  // columns on the right, are the stem's trailing padding.
  std::fill_n(input.data.get() + (height + 1) * pitch, 2 * pitch, 0.0f);
  for (int y = 1; y <= height; ++y) {
    std::fill_n(input.data.get() + y * pitch, 3, 0.0f);
    std::fill_n(input.data.get() + y * pitch + size_t(width + 1) * 3, 6, 0.0f);
  }
}

}  // namespace zol
