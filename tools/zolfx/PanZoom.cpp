#include "PanZoom.h"

#include <algorithm>

namespace zolfx {

PanZoom::PanZoom(const Image& p, int w, int h, double zoom, double focusX, double focusY)
    : picture(p), width(w), height(h) {
  // The first view is the largest of the frame's shape inside the picture, the last one `zoom`
  // times closer; both as near the focus as the picture allows.
  const double aspect = double(w) / h;
  first.width = std::min<double>(p.width, p.height * aspect);
  first.height = first.width / aspect;
  last.width = first.width / std::max(zoom, 1e-3);
  last.height = first.height / std::max(zoom, 1e-3);
  for (ViewRect* v : {&first, &last}) {
    v->x = std::clamp(focusX * p.width - v->width / 2, 0.0, std::max(0.0, p.width - v->width));
    v->y = std::clamp(focusY * p.height - v->height / 2, 0.0, std::max(0.0, p.height - v->height));
  }
}

ViewRect PanZoom::View(double progress) const {
  const double t = std::clamp(progress, 0.0, 1.0);
  const double s = t * t * (3 - 2 * t);
  auto mix = [s](double a, double b) { return a + (b - a) * s; };
  return {mix(first.x, last.x), mix(first.y, last.y), mix(first.width, last.width), mix(first.height, last.height)};
}

Image PanZoom::Frame(double progress) const {
  const ViewRect v = View(progress);
  return RenderView(picture, v.x, v.y, v.width, v.height, width, height);
}

}  // namespace zolfx
