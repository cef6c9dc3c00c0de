#version 410 core
// The layered debris draw's geometry: one box per instance round the part of the output where it
// can show. Instances 0 to 95 are the pieces, 96 to 191 their floor shadows; `firstInstance` picks
// where a draw starts. A piece's box is the smaller of its reach and the extent of its shape at
// its current size, squeeze and stretch (beyond it the shape's coverage stays below the 0.001 at
// which the draw skips a piece), widened by two pixels; a shadow's box is its band on the floor.
// Dead pieces and pieces away from the floor get an empty box that covers nothing. Every pass of
// the layered draw uses these boxes, so each covers the same pixels.
uniform sampler2D s0Tex;
uniform sampler2D s1Tex;
uniform sampler2D s2Tex;
uniform sampler2D s3Tex;
uniform float aspect;
uniform float lastDt;
uniform vec2 viewportSize;  // output size in pixels
uniform int firstInstance;
uniform float mLife, mStretch, mExpand, mQuant, mFlutA, mFlutW;  // the material's row
uniform int mShape;
flat out int piece;
flat out vec4 pieceS0, pieceS1, pieceS2, pieceS3;

// Where the piece's coverage can exceed 0.001 (half of it while the end-of-life blur adds its own
// glow), in units of its size: the shape's outline, or the distance at which its soft falloff
// drops below that; at least the end blur's reach while it melts.
float shapeExtent(float speed, float blurLen, float endB) {
  float blur = endB > 0.0 ? 2.0 : 0.0;
  if (mShape == 0) return max(0.94, blur);
  if (mShape == 1) return max(0.83, blur);
  if (mShape == 2) return max(1.09, blur);
  if (mShape == 3) return max(1.0 + mStretch * speed * 8.0 + blurLen, blur);
  if (mShape == 4) return 2.1;
  if (mShape == 5) return 6.5;
  if (mShape == 6) {
    float lambda = 1.0 + mStretch * speed * 14.0 + blurLen;
    return max(sqrt(lambda * lambda + 1.27), blur);
  }
  return max(1.0, blur);
}

void main() {
  int instance = gl_InstanceID + firstInstance;
  piece = instance % 96;
  ivec2 texel = ivec2(piece, 0);
  pieceS0 = texelFetch(s0Tex, texel, 0);
  pieceS1 = texelFetch(s1Tex, texel, 0);
  pieceS2 = texelFetch(s2Tex, texel, 0);
  pieceS3 = texelFetch(s3Tex, texel, 0);
  float life = pieceS1.x;
  vec2 mid = vec2(aspect / 2.0, 0.5);
  float persp = 2.0 / max(2.0 + pieceS3.x, 0.35);
  vec2 cp = mid + (vec2(pieceS0.x * aspect, pieceS0.y) - mid) * persp;
  vec2 vP = vec2(pieceS0.z * aspect, pieceS0.w) * persp;
  float speed = length(vP);
  float sz0 = pieceS2.x * persp;

  // Boxes in aspect space; empty unless set below.
  vec2 lo = vec2(1.0), hi = vec2(0.0);
  if (instance >= 96) {
    // The shadow's Gaussian is below 4e-6 beyond 3.6 widths.
    if (life >= 0.001 && pieceS0.y - 0.03 < 0.2) {
      float r = 3.6 * sqrt(max(2.0 * sz0 * sz0, 1e-6));
      lo = vec2(cp.x - r, 0.03 - r / 5.0);
      hi = vec2(cp.x + r, min(0.03 + r / 5.0, 0.08));
    }
  } else if (life > 0.0) {
    float ext = sz0 * (1.0 + mStretch * speed * 8.0) * (1.0 + mExpand) * 1.7 + 0.2 * mFlutA + speed * lastDt * 1.5;
    float age = (1.0 - life) * mLife;
    float endB = 1.0 - smoothstep(0.0, 0.5, life);
    float sz = sz0 * (1.0 + mExpand * (1.0 - life)) * (1.0 + 0.35 * endB);
    float blurLen = speed * lastDt * 0.5 / max(sz, 1e-4);
    vec2 centre = cp + vec2(mFlutA / max(mFlutW, 0.001) * sin(mFlutW * age + pieceS2.y), 0.0) * persp;
    // The motion blur squeezes the shape's coordinates along its travel: it reaches that much further.
    float squeeze = mShape != 3 && mShape != 6 ? 1.0 + blurLen : 1.0;
    if (mQuant > 0.5) {
      float q = max(sz, 0.004);
      centre = (floor(cp / q) + 0.5) * q;
      squeeze = 1.0;
    }
    float shape = shapeExtent(speed, blurLen, endB) * sz * squeeze;
    lo = max(centre - shape, cp - ext);
    hi = min(centre + shape, cp + ext);
  }
  int corner = gl_VertexID % 6;
  vec2 t = vec2(corner == 1 || corner == 2 || corner == 4 ? 1.0 : 0.0, corner == 2 || corner == 4 || corner == 5 ? 1.0 : 0.0);
  float margin = 2.0 / viewportSize.y;
  vec2 box = mix(lo - margin, hi + margin, t);
  bool empty = hi.x < lo.x || hi.y < lo.y;
  gl_Position = empty ? vec4(0.0, 0.0, 0.0, 1.0) : vec4(vec2(box.x / aspect, box.y) * 2.0 - 1.0, 0.0, 1.0);
}
