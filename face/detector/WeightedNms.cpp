/*
 * Greedy merge of face candidates. Merge sorts candidates by descending score. Then, for each
 * candidate not yet absorbed, Blend gathers every later untaken candidate whose IoU with it
 * reaches the threshold into one score-weighted average. The taken flags, shared by both methods,
 * put each candidate into at most one group.
 */
#include "WeightedNms.h"

#include <algorithm>

namespace zol {

float IntersectionOverUnion(const FaceCandidate& a, const FaceCandidate& b) {
  const float ix = std::min(a.x1, b.x1) - std::max(a.x0, b.x0);
  const float iy = std::min(a.y1, b.y1) - std::max(a.y0, b.y0);
  // Boxes that only touch along an edge count as no overlap.
  if (ix <= 0 || iy <= 0) return 0;
  const float inter = ix * iy;
  const float uni = a.Width() * a.Height() + b.Width() * b.Height() - inter;
  return uni > 0 ? inter / uni : 0;
}

void WeightedNms::Merge(std::vector<FaceCandidate>& candidates, std::vector<FaceCandidate>& merged) {
  merged.clear();
  // std::stable_sort would allocate a buffer on every call; ties are broken by position instead.
  order.resize(candidates.size());
  for (uint32_t i = 0; i < order.size(); ++i) order[i] = i;
  std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
    // The index tie-break gives a strict ordering, so std::sort yields the same order a stable
    // sort would.
    return candidates[a].score > candidates[b].score || (candidates[a].score == candidates[b].score && a < b);
  });
  sorted.clear();
  for (uint32_t i : order) sorted.push_back(candidates[i]);
  // The caller's vector now holds the sorted order; its old storage is kept in `sorted` for the
  // next call.
  candidates.swap(sorted);
  taken.assign(candidates.size(), 0);
  for (size_t i = 0; i < candidates.size(); ++i) {
    if (!taken[i]) merged.push_back(Blend(candidates, i));
  }
}

FaceCandidate WeightedNms::Blend(const std::vector<FaceCandidate>& sorted, size_t leader) {
  FaceCandidate sum;
  float weight = 0;
  for (size_t j = leader; j < sorted.size(); ++j) {
    // Earlier candidates are either leaders of earlier groups or already taken, so the scan starts
    // at the leader.
    if (taken[j] || IntersectionOverUnion(sorted[leader], sorted[j]) < iouThreshold) continue;
    taken[j] = 1;
    const FaceCandidate& c = sorted[j];
    weight += c.score;
    sum.x0 += c.x0 * c.score;
    sum.y0 += c.y0 * c.score;
    sum.x1 += c.x1 * c.score;
    sum.y1 += c.y1 * c.score;
    for (int k = 0; k < FaceCandidate::kKeypointCount; ++k) {
      sum.keypoints[k].x += c.keypoints[k].x * c.score;
      sum.keypoints[k].y += c.keypoints[k].y * c.score;
    }
  }
  // With no member or only zero scores, there is nothing to average, and the leader is returned as
  // it is.
  if (weight <= 0) return sorted[leader];
  const float inv = 1.0f / weight;
  sum.x0 *= inv;
  sum.y0 *= inv;
  sum.x1 *= inv;
  sum.y1 *= inv;
  for (auto& p : sum.keypoints) {
    p.x *= inv;
    p.y *= inv;
  }
  // The box and landmarks are averaged, but the score is the leader's, the group's highest.
  sum.score = sorted[leader].score;
  return sum;
}

}  // namespace zol
