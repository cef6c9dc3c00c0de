#pragma once
// Which scaled copies of a frame the network runs on. The network runs fully convolutionally on
// each copy, so a copy costs in proportion to its area. The first copy is the frame itself (scaled
// down only beyond maxPixels): the network resolves faces down to about 16 pixels at its own
// resolution, and the detector gives the smallest a second look (FaceDetector). Frames more than
// twice the side the network was trained at get coarser copies for larger faces: firstCoarse of the
// frame, halving while that stays well above the copy in which the whole frame spans the trained
// side, then that copy itself. Each copy keeps one
// band of face sizes, so a face comes from the copy that sees it best and a large face-like
// subject is not judged at a resolution too fine for it; neighbouring bands overlap a little and
// the merge joins the faces both see.
#include <vector>

namespace zol {

struct DetectionPass {
  float scale = 1;                 // copy pixels per frame pixel
  float minFace = 0, maxFace = 0;  // face widths this pass keeps, in frame pixels
};

struct PassSettings {
  int trainedSide = 256;
  // The first copy's area at most (Full HD): larger frames are scaled down first, which bounds the
  // engine's memory (about 40 MB at this size) and time.
  double maxPixels = 1920.0 * 1088.0;
  // A coarser copy keeps the faces of at least this width in its own pixels; the finer copy before
  // it keeps the smaller ones.
  float coarseMinFace = 40;
  // The first coarser copy, in copy pixels per frame pixel: the first copy keeps faces up to
  // coarseMinFace / firstCoarse * bandOverlap (125 pixels), which it still finds well (measured:
  // the same recall and face-free results as with a half-size copy, 8 % less work at 1280x720).
  float firstCoarse = 0.4f;
  float bandOverlap = 1.25f;  // factor by which neighbouring bands overlap
};

// Fills `passes`, finest first, for a width x height frame.
void PlanPasses(int width, int height, const PassSettings& settings, std::vector<DetectionPass>& passes);

}  // namespace zol
