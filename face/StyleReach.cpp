#include "StyleReach.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

struct Vec {
  double x = 0.0, y = 0.0;
};
Vec operator+(Vec a, Vec b) {
  return {a.x + b.x, a.y + b.y};
}
Vec operator-(Vec a, Vec b) {
  return {a.x - b.x, a.y - b.y};
}
Vec operator*(Vec a, double k) {
  return {a.x * k, a.y * k};
}
double Length(Vec a) {
  return std::hypot(a.x, a.y);
}

// One face as the shader reads it, in P units.
struct FaceView {
  Vec lo, hi, e1, e2, nose, mouth;
  float alpha = 0.0f, id = 0.0f;
};

FaceView ViewOf(const FaceUniforms& faces, int i, double aspect) {
  auto p = [&](const FaceUniforms::Vec4Array& a, int k) { return Vec{a[i * 4 + k] * aspect, a[i * 4 + k + 1]}; };
  FaceView f;
  f.lo = p(faces.faceBox, 0);
  f.hi = p(faces.faceBox, 2);
  f.e1 = p(faces.faceEyes, 0);
  f.e2 = p(faces.faceEyes, 2);
  f.nose = p(faces.faceNM, 0);
  f.mouth = p(faces.faceNM, 2);
  f.alpha = faces.faceInfo[i * 4];
  f.id = faces.faceInfo[i * 4 + 1];
  return f;
}

struct Frame {
  double aspect = 1.0, px = 1.0;
  int faceCount = 0;
  const float* labelUV = nullptr;
  const float* cardOff = nullptr;
};

// Where one face can draw, added to its tiles shape by shape, in P units (x across the frame
// 0..aspect, y up 0..1). Two pixels more on every side absorb the rounding of the pixel centres;
// a number that is not finite covers every tile. `whole` covers everything.
class Reach {
 public:
  Reach(fx::TileCover& cover, const Frame& frame, uint32_t face)
      : items(face), cover(cover), aspect(frame.aspect), margin(2.0 * frame.px) {}

  uint32_t items;  // what the shapes added from now on bring to their tiles
  bool whole = false;

  void Add(Vec centre, Vec half) {
    half = {std::abs(half.x), std::abs(half.y)};
    AddFrameRect(centre.x - half.x - margin, centre.y - half.y - margin, centre.x + half.x + margin,
                 centre.y + half.y + margin);
  }
  void AddBox(Vec lo, Vec hi, double grow) {
    Add((lo + hi) * 0.5, Vec{std::abs(hi.x - lo.x) * 0.5 + grow, std::abs(hi.y - lo.y) * 0.5 + grow});
  }
  // A rectangle of half size `along` x `across` on the axis ax (and its normal), about centre.
  void AddRotated(Vec centre, Vec ax, double along, double across) {
    const Vec ay{-ax.y, ax.x};
    Add(centre, {std::abs(ax.x) * std::abs(along) + std::abs(ay.x) * std::abs(across),
                 std::abs(ax.y) * std::abs(along) + std::abs(ay.y) * std::abs(across)});
  }
  // The band of width 2 w round the outline of the rectangle centre +- half.
  void AddOutline(Vec centre, Vec half, double w) {
    half = {std::abs(half.x), std::abs(half.y)};
    w = std::abs(w);
    if (!(half.x > w && half.y > w)) return Add(centre, half + Vec{w, w});
    Add(centre + Vec{0.0, half.y}, {half.x + w, w});
    Add(centre - Vec{0.0, half.y}, {half.x + w, w});
    Add(centre + Vec{half.x, 0.0}, {w, half.y + w});
    Add(centre - Vec{half.x, 0.0}, {w, half.y + w});
  }
  // The ellipse of half axes `half` about centre.
  void AddEllipse(Vec centre, Vec half) {
    half = {std::abs(half.x), std::abs(half.y)};
    AddRows(centre.y - half.y, centre.y + half.y, [&](double y0, double y1, double& x0, double& x1) {
      const double dy =
          (y0 <= centre.y && centre.y <= y1) ? 0.0 : std::min(std::abs(y0 - centre.y), std::abs(y1 - centre.y));
      const double t = half.y > 0.0 ? dy / half.y : 0.0;
      const double w = half.x * std::sqrt(std::max(0.0, 1.0 - t * t));
      x0 = centre.x - w;
      x1 = centre.x + w;
      return t <= 1.0;
    });
  }
  // The points within w of the segment a..b.
  void AddSegment(Vec a, Vec b, double w) {
    w = std::abs(w);
    AddRows(std::min(a.y, b.y) - w, std::max(a.y, b.y) + w, [&](double y0, double y1, double& x0, double& x1) {
      // The part of the segment between heights y0 - w and y1 + w, then w to either side.
      double t0 = 0.0, t1 = 1.0;
      const double dy = b.y - a.y;
      if (std::abs(dy) > 1e-12) {
        t0 = (y0 - w - a.y) / dy;
        t1 = (y1 + w - a.y) / dy;
        if (t0 > t1) std::swap(t0, t1);
        t0 = std::max(t0, 0.0);
        t1 = std::min(t1, 1.0);
        if (t0 > t1) return false;
      }
      const double xa = a.x + (b.x - a.x) * t0, xb = a.x + (b.x - a.x) * t1;
      x0 = std::min(xa, xb) - w;
      x1 = std::max(xa, xb) + w;
      return true;
    });
  }

 private:
  void AddFrameRect(double x0, double y0, double x1, double y1) {
    cover.CoverFrameRect(x0 / aspect, y0, x1 / aspect, y1, items);
  }
  // Adds a shape between heights y0 and y1 one row of tiles at a time: span(ya, yb, x0, x1) gives
  // the x range the shape takes up between heights ya and yb, false for none.
  template <class Span>
  void AddRows(double y0, double y1, Span span) {
    if (!std::isfinite(y0) || !std::isfinite(y1)) return cover.CoverAll(items);
    const double height = cover.Height(), tile = cover.Tile();
    auto row = [&](double y) {
      return static_cast<int>(std::clamp(std::floor(y * height / tile), 0.0, cover.Rows() - 1.0));
    };
    if (y1 + margin < 0.0 || y0 - margin > 1.0) return;
    for (int r = row(y0 - margin), last = row(y1 + margin); r <= last; ++r) {
      // The row's pixel centres, and the heights whose shape they can reach.
      const double ra = (r * tile + 0.5) / height, rb = (std::min((r + 1) * tile, height) - 0.5) / height;
      double x0 = 0.0, x1 = 0.0;
      if (span(std::max(ra - margin, y0), std::min(rb + margin, y1), x0, x1))
        AddFrameRect(x0 - margin, ra, x1 + margin, rb);
    }
  }

  fx::TileCover& cover;
  double aspect, margin;
};

double LineWidth(const StyleReachSettings& s, const Frame& fr) {
  return std::max(s.lineWidth, 0.5f) * fr.px;
}

// Surveillance and Crowd Color: the box with its frame and brackets, and the label bar above it.
void SurveillanceReach(const FaceView& f, const StyleReachSettings& s, const Frame& fr, int i, Reach& r) {
  const double lw = LineWidth(s, fr);
  r.AddBox(f.lo, f.hi, 3.01 * lw);
  if (!s.labels) return;
  r.items |= StyleReach::kLabelItem;
  const double lh = std::max(16.0 * fr.px * s.labelSize, 0.16 * (f.hi.y - f.lo.y));
  if (!s.fontLabels) {
    const Vec l0{f.lo.x - 3.0 * lw, f.hi.y + 3.0 * lw};
    const Vec l1{std::max(f.hi.x + 3.0 * lw, l0.x + 7.6 * 0.62 * lh), l0.y + lh};
    r.AddBox(l0, l1, 0.01 * std::abs(lh));
    return;
  }
  // The font bar sways, zooms, turns and glitches round its centre: a circle holds every pose.
  const float* luv = fr.labelUV + i * 4;
  const double labelAspect = (luv[2] - luv[0]) * 1024.0 / std::max((luv[3] - luv[1]) * 1152.0, 1.0);
  const double tw = lh * std::max(labelAspect, 0.5);
  const double slack = (0.5 * std::abs(s.textNoise) + 0.01) * std::abs(lh);
  const double radius =
      (1.0 + 0.09 * std::abs(s.textZoom)) * Length(Vec{(tw + 0.5 * lh) * 0.5 + slack, lh * 0.5 + slack});
  const Vec centre{(f.lo.x + f.hi.x) * 0.5, f.hi.y + 3.0 * lw + 0.62 * lh};
  r.Add(centre, {radius + std::abs(s.textSway * lh * 0.18), radius});
}

void CircuitReach(const FaceView& f, Reach& r) {
  const Vec c{(f.e1.x + f.e2.x) * 0.5, (f.lo.y + f.hi.y) * 0.5};
  const Vec hs = (f.hi - f.lo) * 0.5;
  r.AddEllipse(c, {hs.x / 1.05, hs.y / 0.85});
}

// Panels: the box outline, the face's panel in the strip along the top, the connector between
// them and the code tag above the box; inside the box outline it draws nothing.
void PanelsReach(const FaceView& f, const StyleReachSettings& s, const Frame& fr, int i, Reach& r) {
  const double lw = LineWidth(s, fr);
  const Vec fc = (f.lo + f.hi) * 0.5;
  const Vec fh = (f.hi - f.lo) * (0.5 * (1.0 + s.boxPad));
  r.AddOutline(fc, fh, 1.01 * lw);
  const double sw = fr.aspect / std::max(fr.faceCount, 1);
  const Vec pc{(i + 0.5) * sw, 0.86};
  const Vec ph{std::min(0.42 * sw, 0.11), 0.1};
  r.Add(pc, {ph.x + 1.01 * lw, ph.y + 1.01 * lw});
  r.AddSegment(pc - Vec{0.0, ph.y}, Vec{fc.x, fc.y + fh.y}, 0.81 * lw);
  if (s.labels) {
    const double lh = 11.0 * fr.px * s.labelSize;
    const Vec l0{f.lo.x - fh.x * s.boxPad, f.hi.y + fh.y * s.boxPad + 2.0 * lw};
    r.AddBox(l0 - Vec{0.01 * 0.75 * lh, 0.01 * lh}, l0 + Vec{7.01 * 0.75 * lh, 1.01 * lh}, 0.0);
  }
}

void EyeBandReach(const FaceView& f, const StyleReachSettings& s, Reach& r) {
  const Vec d = f.e2 - f.e1;
  const double ed = std::max(Length(d), 1e-5);
  const Vec ax = (d + Vec{1e-5, 0.0}) * (1.0 / std::max(Length(d + Vec{1e-5, 0.0}), 1e-12));
  const double ext = 1.2 * s.bandLength;
  r.AddRotated((f.e1 + f.e2) * 0.5, ax, 1.1 * ed + std::abs(ext) + 0.001, 0.6 * ed);
}

// Measure's "too far" test: the quads, chains and tags stay within this box round the face.
void MeasureReach(const FaceView& f, const StyleReachSettings& s, const Frame& fr, Reach& r) {
  const double lw = LineWidth(s, fr) * 0.7;
  const double th = 9.0 * fr.px * s.labelSize;
  const Vec fh = (f.hi - f.lo) * 0.5;
  const double ed = Length(f.e2 - f.e1);
  const double grow = ed + 2.0 * lw + 2.0 * fr.px;
  r.Add((f.lo + f.hi) * 0.5,
        {std::abs(fh.x) * 1.7 + grow + 3.4 * std::abs(th), std::abs(fh.y) * 1.5 + grow + 1.4 * std::abs(th)});
}

void MeshReach(const FaceView& f, Reach& r) {
  const Vec fh = (f.hi - f.lo) * 0.5;
  r.AddEllipse((f.lo + f.hi) * 0.5, {fh.x * 1.05, fh.y * 1.15 * 1.05});
}

void FeatureHackReach(const FaceView& f, const StyleReachSettings& s, const Frame& fr, Reach& r) {
  const double ed = std::max(Length(f.e2 - f.e1), 0.001);
  r.AddBox(f.lo, f.hi, std::max(ed * (2.4 + 0.3 * s.zoom + 0.3 * s.offset) + 4.0 * fr.px, 0.0));
}

// Petal Drape: the band's wrapped frame reaches 1.35 of its half size plus a blossom; the band
// curves by x^2 / hw * 0.6 + 0.12 x, which the rectangle takes in across the band.
void PetalDrapeReach(const FaceView& f, const StyleReachSettings& s, Reach& r) {
  const double ed = std::max(Length(f.e2 - f.e1), 0.001);
  const Vec ax = (f.e2 - f.e1) * (1.0 / ed);
  Vec ay{-ax.y, ax.x};
  if (ay.x * (f.e1.x - f.mouth.x) + ay.y * (f.e1.y - f.mouth.y) < 0.0) ay = ay * -1.0;
  const Vec ec = (f.e1 + f.e2) * 0.5 + ay * (0.08 * ed);
  const double hw = ed * s.drapeWidth, hh = ed * s.drapeHeight, cs = 0.09 * ed * s.bloomSize;
  const double reach = 1.3 * std::abs(cs) + 0.01 * ed;
  const double X = 1.35 * std::abs(hw) + reach;
  const double Y = 1.35 * std::max(hh, 1e-4) + reach;
  const double k = 0.6 / std::max(hw, 1e-4);
  auto curve = [&](double x) { return k * x * x + 0.12 * x; };
  const double highest = std::max(curve(-X), curve(X));
  const double lowest = curve(std::clamp(-0.1 / k, -X, X));
  // lp.y = wrapped y - curve(lp.x), with |wrapped y| <= Y.
  const double y0 = -Y - highest, y1 = Y - lowest;
  r.AddRotated(ec + ay * ((y0 + y1) * 0.5), ax, X, (y1 - y0) * 0.5);
}

// Face Card: the card (turned by at most the face's roll) and its frame line and brackets.
void FaceCardReach(const FaceView& f, const StyleReachSettings& s, const Frame& fr, int i, Reach& r) {
  const Vec fs = (f.hi - f.lo) * (1.0 / (1.0 + s.boxPad));
  Vec ev = f.e2 - f.e1;
  if (ev.x < 0.0) ev = ev * -1.0;
  const double roll = std::clamp(std::atan2(ev.y, std::max(ev.x, 1e-4)), -0.6, 0.6) * s.cardTilt;
  const double cw = std::max(fs.x, 0.8 * fs.y) * 2.15 * s.cardSize;
  const double ch = cw / std::max(s.cardAspect, 0.2f);
  const double lw = std::max(0.45f * s.lineWidth, 0.8f) * fr.px;
  const double m = 3.0 * lw + 2.0 * fr.px;
  const Vec cc = (f.lo + f.hi) * 0.5 + Vec{0.0, 0.11 * ch} + Vec{fr.cardOff[i * 2], fr.cardOff[i * 2 + 1]};
  r.AddRotated(cc, {std::cos(roll), std::sin(roll)}, std::abs(cw) * 0.5 + m, std::abs(ch) * 0.5 + m);
}

// Eye Clone: the clones land anywhere in the frame; without clones only the eye boxes draw.
void EyeCloneReach(const FaceView& f, const StyleReachSettings& s, const Frame& fr, Reach& r) {
  if (static_cast<int>(s.clones + 0.5f) > 0) {
    r.whole = true;
    return;
  }
  const double ed = std::max(Length(f.e2 - f.e1), 0.01);
  const Vec ch = Vec{0.42, 0.26} * ed + Vec{1.0, 1.0} * LineWidth(s, fr);
  r.Add(f.e1, ch);
  r.Add(f.e2, ch);
}

// Surveillance draws from alpha 0.001 on, every other style from 0.05; a NaN alpha draws.
bool Visible(const FaceView& f, bool surveillance) {
  return surveillance ? !(f.alpha <= 0.001f) : !(f.alpha < 0.05f);
}

}  // namespace

void StyleReach::Cover(const FaceUniforms& faces, const float* labelUV, const float* cardOff,
                       const StyleReachSettings& s, float resolutionX, float resolutionY, fx::TileCover& cover) {
  Frame fr;
  fr.aspect = resolutionX / std::max(resolutionY, 1.0f);
  fr.px = 1.0 / std::max(resolutionY, 1.0f);
  fr.faceCount = faces.faceCount;
  fr.labelUV = labelUV;
  fr.cardOff = cardOff;
  const bool surveillance = s.style < 2 || s.style > 10;
  if (surveillance && s.labels) cover.SetVariantItems(kLabelItem);
  for (int i = 0; i < std::min(faces.faceCount, FaceUniforms::kMaxFaces); ++i) {
    const FaceView f = ViewOf(faces, i, fr.aspect);
    if (!Visible(f, surveillance)) continue;
    const uint32_t face = 1u << i;
    Reach r(cover, fr, face);
    // The brand logo beside a label bar can be placed anywhere.
    if (surveillance && s.labels && s.brandLogo) {
      r.items |= kLabelItem;
      r.whole = true;
    } else if (surveillance)
      SurveillanceReach(f, s, fr, i, r);
    else if (s.style == 2)
      EyeCloneReach(f, s, fr, r);
    else if (s.style == 3)
      CircuitReach(f, r);
    else if (s.style == 4)
      PanelsReach(f, s, fr, i, r);
    else if (s.style == 5)
      EyeBandReach(f, s, r);
    else if (s.style == 6)
      MeasureReach(f, s, fr, r);
    else if (s.style == 7)
      MeshReach(f, r);
    else if (s.style == 8)
      FeatureHackReach(f, s, fr, r);
    else if (s.style == 9)
      PetalDrapeReach(f, s, r);
    else
      FaceCardReach(f, s, fr, i, r);
    if (r.whole) cover.CoverAll(r.items);
  }
}
