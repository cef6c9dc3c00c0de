// The layered debris draw's geometry: one box per instance round the part of the output where it
// can show. Instances 0 to 95 are the pieces, 96 to 191 their floor shadows, and 192 the box round
// all the shadows (cleared and composited once, where the shadows' own boxes overlap a lot);
// `firstInstance` picks where a draw starts. A piece's box is the smaller of its reach and the extent of its shape at
// its current size, squeeze and stretch (beyond it the shape's coverage stays below the 0.001 at
// which the draw skips a piece), widened by half a pixel; a shadow's box is its band on the floor.
// Dead pieces and pieces away from the floor get an empty box that covers nothing. Every pass of
// the layered draw uses these boxes, so each covers the same pixels.
// The material's row comes as uniforms here, also in the programs built for one material.
uniform sampler2D s0Tex;
uniform sampler2D s1Tex;
uniform sampler2D s2Tex;
uniform sampler2D s3Tex;
uniform vec2 viewportSize;  // output size in pixels
uniform int firstInstance;
flat out PieceView view;  // what the piece programs need of the piece, worked out once here
flat out vec4 pieceS0, pieceS1, pieceS2, pieceS3;
// Where a pixel lies in its box, -1 to 1 from side to side (half a pixel of margin included), and
// whether only the ellipse inside the box can show: see insideBox in debris_box.glsl.
noperspective out vec2 boxAt;
flat out float boxOval;

// Where the piece's coverage can exceed 0.001 (half of that while the end-of-life blur adds its
// own glow), in units of its size, as a rectangle along `e`: from -along.x to along.y on it and
// `across` on either side. The shape's outline, or the distance at which its soft falloff drops
// below that; at least the end blur's reach while it melts.
struct Extent {
  vec2 along;
  float across;
};

// How far, in units of the piece's size, the end-of-life blur of a piece melting by `endB` with
// coverage factor `fade` stays above the 0.001 the draw keeps, or half of that for the sparks'
// streak, whose own soft falloff may add the other half (every other shape's coverage is 0 beyond
// its outline): the blur's coverage is endB 0.35 0.85 exp(-1.6 r^2) (1 - 0.85 endB) fade. 0 while
// the piece does not melt.
float endBlurReach(float endB, float fade) {
  float peak = endB * 0.2975 * (1.0 - 0.85 * endB) * fade;
  float least = mShape == 6 ? 0.0005 : 0.001;
  return endB > 0.0 ? 1.01 * sqrt(max(log(peak / least), 0.0) / 1.6) : 0.0;
}

Extent shapeExtent(float speed, float blurLen, float endB, float fade) {
  float blur = endBlurReach(endB, fade);
  if (mShape == 3) {
    float r = max(1.0 + mStretch * speed * 8.0 + blurLen, blur);
    return Extent(vec2(r), max(1.0, blur));
  }
  if (mShape == 6) {
    float lambda = 1.0 + mStretch * speed * 14.0 + blurLen;
    return Extent(vec2(max(lambda, blur), max(0.3 * lambda, blur)), max(1.13, blur));
  }
  float r = max(1.0, blur);
  if (mShape == 0) r = max(0.94, blur);
  if (mShape == 1) r = max(0.83, blur);
  if (mShape == 2) r = max(1.09, blur);
  if (mShape == 4) r = 2.1;
  if (mShape == 5) r = 6.5;
  return Extent(vec2(r), r);
}

// The floor shadow of a piece with records S0..S3 where it reaches kLeastShadow: the ellipse
// |(x - cpx, 5 (y - 0.03))| < r, cut off at the top of the floor's band; false for a piece without
// one. The higher the piece, the fainter its shadow and the smaller the ellipse.
bool shadowEllipse(vec4 S0, vec4 S1, vec4 S2, vec4 S3, out float cpx, out float r) {
  float persp = 2.0 / max(2.0 + S3.x, 0.35);
  cpx = aspect / 2.0 + (S0.x * aspect - aspect / 2.0) * persp;
  float sz0 = S2.x * persp;
  float h = S0.y - 0.03;
  float peak = 0.5 * exp(-12.0 * max(h, 0.0));
  // A hair wider than exact, for rounding.
  r = 1.001 * sqrt(max(2.0 * sz0 * sz0, 1e-6) * log(max(peak / kLeastShadow, 1.0)));
  return S1.x >= 0.001 && h < 0.2 && peak > kLeastShadow;
}

// Widens lo..hi (aspect space) by the box of a piece's floor shadow.
void addShadowBox(vec4 S0, vec4 S1, vec4 S2, vec4 S3, inout vec2 lo, inout vec2 hi) {
  float cpx, r;
  if (!shadowEllipse(S0, S1, S2, S3, cpx, r)) return;
  lo = min(lo, vec2(cpx - r, 0.03 - r / 5.0));
  hi = max(hi, vec2(cpx + r, min(0.03 + r / 5.0, 0.08)));
}

void main() {
  int instance = gl_InstanceID + firstInstance;
  int piece = instance % 96;
  ivec2 texel = ivec2(piece, 0);
  pieceS0 = texelFetch(s0Tex, texel, 0);
  pieceS1 = texelFetch(s1Tex, texel, 0);
  pieceS2 = texelFetch(s2Tex, texel, 0);
  pieceS3 = texelFetch(s3Tex, texel, 0);
  view = pieceView(piece, pieceS0, pieceS1, pieceS2, pieceS3);
  PieceView v = view;

  // A box in aspect space: centre, unit axis, half-lengths from the centre back and forth along
  // the axis, and half its width across it; empty unless set below.
  vec2 centre = vec2(0.0), e = vec2(1.0, 0.0), along = vec2(-1.0);
  float across = -1.0;
  bool oval = false;  // the shape lies in the ellipse inside the box
  // A shape drawn in its own tilted frame instead: its half-axes on the screen, 0 unless set below.
  vec2 tiltedX = vec2(0.0), tiltedY = vec2(0.0);
  float margin = 0.5 / viewportSize.y;
  // The top of the box where only part of the ellipse shows, in units of the half-axis across.
  float cut = 1.0;
  if (instance >= 96 && instance < 192) {
    float cpx, r;
    if (shadowEllipse(pieceS0, pieceS1, pieceS2, pieceS3, cpx, r)) {
      centre = vec2(cpx, 0.03);
      along = vec2(r);
      across = r / 5.0;
      oval = true;
      cut = min((0.08 + margin - 0.03) / (across + margin), 1.0);
    }
  } else if (instance >= 96) {
    vec2 lo = vec2(1e9), hi = vec2(-1e9);
    {
      for (int i = 0; i < 96; ++i) {
        ivec2 t = ivec2(i, 0);
        addShadowBox(texelFetch(s0Tex, t, 0), texelFetch(s1Tex, t, 0), texelFetch(s2Tex, t, 0), texelFetch(s3Tex, t, 0),
                     lo, hi);
      }
    }
    if (hi.x >= lo.x) {
      centre = 0.5 * (lo + hi);
      along = vec2(0.5 * (hi.x - lo.x));
      across = 0.5 * (hi.y - lo.y);
    }
  } else if (v.life > 0.0) {
    Extent shape = shapeExtent(v.speed, v.blurLen, v.endB, v.fade);
    oval = mShape != 6;
    centre = v.cp + v.flutter;
    along = shape.along * v.sz;
    across = shape.across * v.sz;
    float squeeze = 0.0;
    if (mShape == 3 || mShape == 6) {
      e = v.e;
    } else if (v.speed > 1e-4 && mQuant <= 0.5) {
      // The motion blur squeezes the shape's coordinates along its travel: it reaches that much
      // further that way.
      e = v.e;
      along *= 1.0 + v.blurLen;
      squeeze = v.blurLen;
    }
    if (mQuant > 0.5) {  // pixel snap: the shape sits at the snapped centre, unsqueezed
      float q = max(v.sz, 0.004);
      centre = (floor(v.cp / q) + 0.5) * q;
    } else if (mShape <= 2) {
      // Fragments, solids and leaves lie in a disc of their own frame that the tilt foreshortens
      // (|lf| within the extent): on the screen an ellipse, stretched along the travel by the
      // motion blur. Half a pixel of margin all round, through the narrowest axis.
      float r = shape.across * v.sz + margin / v.fore;
      vec2 a = vec2(v.ca, v.sa) * v.fore, b = vec2(-v.sa, v.ca);
      tiltedX = r * (a + e * dot(a, e) * squeeze);
      tiltedY = r * (b + e * dot(b, e) * squeeze);
    }
    // The reach, when that is the smaller box.
    float boxArea = tiltedX != vec2(0.0) ? abs(tiltedX.x * tiltedY.y - tiltedX.y * tiltedY.x)
                                         : (along.x + along.y + 2.0 * margin) * (across + margin) * 0.5;
    if ((v.ext + margin) * (v.ext + margin) < boxArea) {
      centre = v.cp;
      e = vec2(1.0, 0.0);
      along = vec2(v.ext);
      across = v.ext;
      oval = true;
      tiltedX = tiltedY = vec2(0.0);
    }
  }
  // The box as its middle and two half-axes.
  vec2 middle = centre + e * 0.5 * (along.y - along.x);
  vec2 axisX = e * (0.5 * (along.x + along.y) + margin), axisY = vec2(-e.y, e.x) * (across + margin);
  if (tiltedX != vec2(0.0)) {
    middle = centre;
    axisX = tiltedX;
    axisY = tiltedY;
  }
  // Six vertices: the box as two triangles. On a software rasteriser the blocks along a triangle's
  // edges are shaded once per triangle, so two large triangles cost less than a closer fan round
  // an ellipse; the fragment stages leave the pixels outside an oval box's ellipse instead.
  const ivec2 corners[6] = ivec2[6](ivec2(-1, -1), ivec2(1, -1), ivec2(1, 1), ivec2(-1, -1), ivec2(1, 1), ivec2(-1, 1));
  vec2 u = vec2(corners[gl_VertexID % 6]);
  u.y = min(u.y, cut);
  boxAt = u;
  boxOval = oval ? 1.0 : 0.0;
  vec2 p = middle + u.x * axisX + u.y * axisY;
  bool empty = across < 0.0;
  gl_Position = empty ? vec4(0.0, 0.0, 0.0, 1.0) : vec4(vec2(p.x / aspect, p.y) * 2.0 - 1.0, 0.0, 1.0);
}
