/*
 * Builds the anchor centres once, on the first call, then hands out the same array. A 16x16 grid
 * with 2 anchors per cell fills entries 0 to 511, then an 8x8 grid with 6 per cell fills 512 to
 * 895, each anchor at its cell centre.
 */
#include "BlazeFaceAnchors.h"

namespace zol {
namespace {

int AddGrid(std::array<FacePoint, kBlazeFaceAnchors>& anchors, int first, int grid, int perCell) {
  int i = first;
  for (int y = 0; y < grid; ++y)
    for (int x = 0; x < grid; ++x)
      for (int a = 0; a < perCell; ++a) anchors[i++] = {(x + 0.5f) / grid, (y + 0.5f) / grid};
  return i;
}

std::array<FacePoint, kBlazeFaceAnchors> MakeAnchors() {
  std::array<FacePoint, kBlazeFaceAnchors> anchors{};
  AddGrid(anchors, AddGrid(anchors, 0, 16, 2), 8, 6);
  return anchors;
}

}  // namespace

const std::array<FacePoint, kBlazeFaceAnchors>& BlazeFaceAnchors() {
  static const std::array<FacePoint, kBlazeFaceAnchors> anchors = MakeAnchors();
  return anchors;
}

}  // namespace zol
