/*
 * Parses the converted weight file: a magic tag and a layout of int32 fields, then every tensor as
 * raw floats. ParseLayout validates the network's shape before ParseTensors copies the float tail
 * into aligned storage. It then slices that storage, in file order, into the stem, block and head
 * pointers. Parse resets the weights on any failure.
 */
#include "BlazeWeights.h"

#include <cstring>

namespace zol {
namespace {

class Reader {
 public:
  Reader(const unsigned char* bytes, size_t size) : bytes(bytes), size(size) {}

  // Reads a 32-bit int in host byte order.
  bool Int(int& value) {
    int32_t v = 0;
    if (!Take(&v, sizeof(v))) return false;
    value = v;
    return true;
  }
  // The rest of the file as floats, copied to `storage`; Floats then hands them out in order.
  bool CopyFloats(AlignedFloats& storage) {
    if ((size - offset) % sizeof(float) != 0) return false;
    storage.Allocate((size - offset) / sizeof(float));
    std::memcpy(storage.get(), bytes + offset, size - offset);
    floats = storage.get();
    floatCount = storage.size();
    offset = size;
    return true;
  }
  const float* Floats(size_t count) {
    // The check is written as a subtraction so a huge count cannot wrap; floatOffset never exceeds
    // floatCount.
    if (count > floatCount - floatOffset) return nullptr;
    const float* p = floats + floatOffset;
    floatOffset += count;
    return p;
  }
  bool Take(void* out, size_t n) {
    if (n > size - offset) return false;
    std::memcpy(out, bytes + offset, n);
    offset += n;
    return true;
  }
  // Both every byte and every float must be used, so a file with unused trailing floats fails.
  bool AtEnd() const { return offset == size && floatOffset == floatCount; }

 private:
  const unsigned char* bytes;
  size_t size, offset = 0;
  const float* floats = nullptr;
  size_t floatCount = 0, floatOffset = 0;
};

bool Channels(int c) {
  return c > 0 && c <= BlazeWeights::kMaxChannels && c % 8 == 0;
}

bool ParseLayout(Reader& in, BlazeWeights& w) {
  char magic[8];
  int blockCount = 0, headCount = 0;
  // The 8 compared bytes are the literal's seven characters and its terminating zero.
  if (!in.Take(magic, sizeof(magic)) || std::memcmp(magic, "ZOLBLZ1", 8) != 0) return false;
  if (!in.Int(w.trainedSide) || !in.Int(w.stemOut) || !in.Int(blockCount)) return false;
  if (w.trainedSide <= 0 || !Channels(w.stemOut) || blockCount <= 0 || blockCount > 64) return false;
  int channels = w.stemOut;
  w.blocks.resize(blockCount);
  for (BlazeBlock& b : w.blocks) {
    int residual = 0;
    if (!in.Int(b.in) || !in.Int(b.out) || !in.Int(b.stride) || !in.Int(residual)) return false;
    // Each block must take exactly the previous layer's channels, starting with the stem's, and
    // may only keep or widen them.
    if (b.in != channels || !Channels(b.out) || b.out < b.in || (b.stride != 1 && b.stride != 2)) return false;
    b.residual = residual != 0;
    channels = b.out;
  }
  if (!in.Int(headCount) || headCount <= 0 || headCount > 8) return false;
  w.heads.resize(headCount);
  for (BlazeHead& h : w.heads) {
    if (!in.Int(h.block) || !in.Int(h.anchors) || !in.Int(h.out)) return false;
    // A head needs 17 channels per anchor: one score and 16 regressors.
    if (h.block < 0 || h.block >= blockCount || h.anchors <= 0 || !Channels(h.out) || h.out < h.anchors * 17)
      return false;
  }
  return true;
}

bool ParseTensors(Reader& in, BlazeWeights& w) {
  if (!in.CopyFloats(w.storage)) return false;
  w.stem = in.Floats(size_t(BlazeWeights::kStemTaps) * w.stemOut);
  w.stemBias = in.Floats(w.stemOut);
  if (!w.stem || !w.stemBias) return false;
  for (BlazeBlock& b : w.blocks) {
    b.depthwise = in.Floats(size_t(9) * b.in);
    b.pointwise = in.Floats(size_t(b.in) * b.out);
    b.bias = in.Floats(b.out);
    if (!b.depthwise || !b.pointwise || !b.bias) return false;
  }
  for (BlazeHead& h : w.heads) {
    // A head's weights take the channel count of the block it reads.
    h.pointwise = in.Floats(size_t(w.blocks[h.block].out) * h.out);
    h.bias = in.Floats(h.out);
    if (!h.pointwise || !h.bias) return false;
  }
  return in.AtEnd();
}

}  // namespace

bool BlazeWeights::Parse(const unsigned char* bytes, size_t size) {
  Reader in(bytes, size);
  const bool ok = bytes && ParseLayout(in, *this) && ParseTensors(in, *this);
  if (!ok) *this = BlazeWeights{};
  return ok;
}

int BlazeWeights::HeadStride(const BlazeHead& head) const {
  int stride = 2;  // the stem
  // Example: blocks of strides 1, 2, 1, 2 with a head on block 3 give 2·1·2·1·2 = 8.
  for (int i = 0; i <= head.block; ++i) stride *= blocks[i].stride;
  return stride;
}

}  // namespace zol
