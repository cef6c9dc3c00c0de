#pragma once
// The 896 anchor centres of BlazeFace's two output grids, in 0..1 of the network input.
#include <array>

#include "FaceCandidate.h"

namespace zol {

inline constexpr int kBlazeFaceFineAnchors = 16 * 16 * 2;  // first output pair
inline constexpr int kBlazeFaceCoarseAnchors = 8 * 8 * 6;  // second output pair
inline constexpr int kBlazeFaceAnchors = kBlazeFaceFineAnchors + kBlazeFaceCoarseAnchors;

// Ordered by grid (16x16 first), then row, column and anchor within the cell.
const std::array<FacePoint, kBlazeFaceAnchors>& BlazeFaceAnchors();

}  // namespace zol
