#pragma once
// Weighted non-maximum suppression: overlapping candidates are blended into one face, each
// weighted by its score, which steadies boxes and landmarks compared with keeping the best alone.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "FaceCandidate.h"

namespace zol {

class WeightedNms {
 public:
  explicit WeightedNms(float iouThreshold = 0.3f) : iouThreshold(iouThreshold) {}

  // Sorts `candidates` by score (equal scores keep their order) and writes the merged faces, best
  // first, into `merged`. The merged face keeps the score of the best member of its group.
  // Allocates nothing once its buffers have grown to the largest candidate list seen.
  void Merge(std::vector<FaceCandidate>& candidates, std::vector<FaceCandidate>& merged);

 private:
  FaceCandidate Blend(const std::vector<FaceCandidate>& sorted, size_t leader);

  float iouThreshold;
  std::vector<uint8_t> taken;
  std::vector<uint32_t> order;
  std::vector<FaceCandidate> sorted;
};

}  // namespace zol
