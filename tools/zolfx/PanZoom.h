#pragma once
// A camera move over a still picture: from the whole picture (cut to the frame's shape) to a
// closer view round a point, eased in and out. It makes moving test clips and the demo clip.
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
