#pragma once
// Fills the engine's input with a picture scaled by a factor, the rest of the input black.
#include <cstdint>
#include <vector>

#include "BgrImage.h"
#include "BlazeNetwork.h"

namespace zol {

class NetworkInput {
 public:
  // The picture scaled by `scale`, from its pixel (left, top) on, into `net`'s input as Prepare
  // sized it; RGB in -1..1, the part beyond the scaled picture black (-1). Scales below one half
  // average 2x2 blocks first (repeatedly), so no source pixel is skipped.
  void Fill(const BgrImage& image, float scale, BlazeNetwork& net, int left = 0, int top = 0);

  // The size of a picture scaled by `scale`, as Fill covers it.
  static int ScaledSide(int side, float scale);

 private:
  BgrImage Reduced(const BgrImage& image, float& scale);
  void FillUnscaled(const BgrImage& image, BlazeNetwork& net, int left, int top);
  std::vector<uint8_t> halves[2];
  std::vector<int> columns;
  std::vector<float> weights;
};

}  // namespace zol
