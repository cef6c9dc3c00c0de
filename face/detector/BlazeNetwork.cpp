#include "BlazeNetwork.h"

#include <algorithm>
#include <cstring>

namespace zol {
namespace {

constexpr int kRowsBetweenStopChecks = 8;

bool Stopped(const std::atomic<bool>* stop, int row) {
  return row % kRowsBetweenStopChecks == 0 && stop && stop->load(std::memory_order_relaxed);
}

}  // namespace

void BlazeNetwork::Buffer::Grow(size_t n) {
  if (n > data.size()) data.Allocate(n);
}

BlazeNetwork::BlazeNetwork(const BlazeWeights& weights, const NetworkKernels& kernels)
    : weights(weights), kernels(kernels), heads(weights.heads.size()) {}

void BlazeNetwork::Prepare(int w, int h) {
  width = w;
  height = h;
  input.Grow(size_t(h + 3) * (w + 3) * 3);
  size_t largest = 0, row = size_t(w / 2) * BlazeWeights::kStemTaps;
  int cw = w / 2, ch = h / 2;
  largest = size_t(cw + 2) * (ch + 2) * weights.stemOut;
  for (const BlazeBlock& b : weights.blocks) {
    row = std::max(row, size_t(cw) * b.in);
    cw /= b.stride;
    ch /= b.stride;
    largest = std::max(largest, size_t(cw + 2) * (ch + 2) * b.out);
  }
  ping.Grow(largest);
  pong.Grow(largest);
  rowA.Grow(row);
  rowB.Grow(row);
  for (size_t i = 0; i < heads.size(); ++i) {
    const BlazeHead& head = weights.heads[i];
    const int stride = weights.HeadStride(head);
    heads[i].Grow(size_t(w / stride) * (h / stride) * head.out);
  }
}

bool BlazeNetwork::Run(const std::atomic<bool>* stop) {
  ZeroInputBorder();
  Tensor current{ping.data.get(), width / 2, height / 2, weights.stemOut};
  if (!RunStem(current, stop)) return false;
  for (size_t i = 0; i < weights.blocks.size(); ++i) {
    const BlazeBlock& block = weights.blocks[i];
    const Tensor next{current.data == ping.data.get() ? pong.data.get() : ping.data.get(), current.width / block.stride,
                      current.height / block.stride, block.out};
    if (!RunBlock(block, current, next, stop)) return false;
    RunHeads(static_cast<int>(i), next);
    current = next;
  }
  return true;
}

// The 5x5 stride-2 stem as a pointwise product over each output pixel's 75 input taps.
bool BlazeNetwork::RunStem(const Tensor& out, const std::atomic<bool>* stop) {
  const int pitch = (width + 3) * 3;
  for (int y = 0; y < out.height; ++y) {
    if (Stopped(stop, y)) return false;
    float* taps = rowA.data.get();
    for (int x = 0; x < out.width; ++x)
      for (int ky = 0; ky < 5; ++ky, taps += 15)
        std::memcpy(taps, input.data.get() + size_t(2 * y + ky) * pitch + 2 * x * 3, 15 * sizeof(float));
    kernels.pointwiseRow(rowA.data.get(), out.width, BlazeWeights::kStemTaps, out.channels, weights.stem,
                         weights.stemBias, nullptr, 0, true, out.Interior(y));
  }
  ZeroBorder(out);
  return true;
}

// out = relu(pointwise(depthwise(in)) + residual), one output row at a time. Stride 1 pads one
// pixel on every side; stride 2 pads one pixel after the last row and column only.
bool BlazeNetwork::RunBlock(const BlazeBlock& block, const Tensor& in, const Tensor& out,
                            const std::atomic<bool>* stop) {
  const int pitch = in.Pitch(), c = in.channels;
  for (int y = 0; y < out.height; ++y) {
    if (Stopped(stop, y)) return false;
    const float* residual = nullptr;
    if (block.stride == 1) {
      kernels.depthwiseRow(in.data + size_t(y) * pitch, pitch, 1, out.width, c, block.depthwise, rowA.data.get());
      if (block.residual) residual = in.Interior(y);
    } else {
      const float* top = in.data + size_t(2 * y + 1) * pitch + c;
      kernels.depthwiseRow(top, pitch, 2, out.width, c, block.depthwise, rowA.data.get());
      if (block.residual) {
        kernels.maxPoolRow(top, pitch, out.width, c, rowB.data.get());
        residual = rowB.data.get();
      }
    }
    kernels.pointwiseRow(rowA.data.get(), out.width, c, out.channels, block.pointwise, block.bias, residual, c, true,
                         out.Interior(y));
  }
  ZeroBorder(out);
  return true;
}

void BlazeNetwork::RunHeads(int block, const Tensor& t) {
  for (size_t i = 0; i < heads.size(); ++i) {
    const BlazeHead& head = weights.heads[i];
    if (head.block != block) continue;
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
  std::fill_n(input.data.get() + (height + 1) * pitch, 2 * pitch, 0.0f);
  for (int y = 1; y <= height; ++y) {
    std::fill_n(input.data.get() + y * pitch, 3, 0.0f);
    std::fill_n(input.data.get() + y * pitch + size_t(width + 1) * 3, 6, 0.0f);
  }
}

}  // namespace zol
