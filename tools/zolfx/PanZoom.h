#pragma once
// A camera move over a still picture: from the widest view of the frame's shape to a closer one,
// both round a point of the picture, eased in and out. It makes moving clips from photos (the
// demo clip, the tracking benchmark's clips).
#include "Image.h"

namespace zolfx {

struct ViewRect {
  double x = 0, y = 0, width = 0, height = 0;  // picture pixels, top-left origin
};

class PanZoom {
 public:
  // `zoom` is how much closer the last view is than the first (1: no zoom); `focusX`, `focusY` the
  // point of the picture the last view centres on, as fractions from the top-left corner.
  PanZoom(const Image& picture, int width, int height, double zoom, double focusX, double focusY);

  // The view at `progress` 0 (first frame) to 1 (last frame).
  ViewRect View(double progress) const;
  Image Frame(double progress) const;

 private:
  const Image& picture;
  int width, height;
  ViewRect first, last;
};

}  // namespace zolfx
