// Which pieces can touch which 16 x 16 pixel tile of the output: one quad per piece over the box of
// its reach (and of its floor shadow), widened by 3/4 of a tile so every tile the box touches has
// its centre inside; the fragment stage keeps the tiles that meet the reach disc or the shadow box
// and sets the piece's bit there (logical OR). The draw pass then visits only those pieces; a piece
// outside a tile's mask would fail the draw pass's own reach test there.
uniform sampler2D s0Tex;
uniform sampler2D s1Tex;
uniform sampler2D s2Tex;
uniform sampler2D s3Tex;
uniform float aspect;
uniform float lastDt;
uniform vec2 tiles;      // tile grid size
uniform vec2 tileScale;  // tiles per unit of uv (may exceed the grid's span at the far edges)
uniform float mStretch, mExpand, mFlutA;
flat out int piece;
flat out vec3 reach;      // centre and radius of the reach disc, aspect space; radius < 0 when dead
flat out vec3 shadowBox;  // x from, x to, top of the floor shadow's box; empty when from > to

void main() {
  piece = gl_InstanceID;
  ivec2 texel = ivec2(piece, 0);
  vec4 S0 = texelFetch(s0Tex, texel, 0);
  vec4 S1 = texelFetch(s1Tex, texel, 0);
  vec4 S2 = texelFetch(s2Tex, texel, 0);
  vec4 S3 = texelFetch(s3Tex, texel, 0);
  vec2 mid = vec2(aspect / 2.0, 0.5);
  float persp = 2.0 / max(2.0 + S3.x, 0.35);
  vec2 cp = mid + (vec2(S0.x * aspect, S0.y) - mid) * persp;
  float speed = length(vec2(S0.z * aspect, S0.w) * persp);
  float sz0 = S2.x * persp;
  float ext = sz0 * (1.0 + mStretch * speed * 8.0) * (1.0 + mExpand) * 1.7 + 0.2 * mFlutA + speed * lastDt * 1.5;

  // Boxes in aspect space: the reach of a living piece, and the floor shadow of one near the floor
  // (its Gaussian is below 1e-11 five widths out).
  vec2 lo = vec2(1e9), hi = vec2(-1e9);
  reach = vec3(cp, -1.0);
  shadowBox = vec3(1.0, 0.0, 0.0);
  if (S1.x > 0.0) {
    lo = cp - ext;
    hi = cp + ext;
    reach.z = ext;
  }
  if (S1.x >= 0.001 && S0.y - 0.03 < 0.2) {
    float r = 5.0 * sqrt(max(2.0 * sz0 * sz0, 1e-6));
    lo = min(lo, vec2(cp.x - r, 0.0));
    hi = max(hi, vec2(cp.x + r, 0.08));
    shadowBox = vec3(cp.x - r, cp.x + r, 0.08);
  }
  // Corners of two triangles; an empty box makes a degenerate quad that covers nothing.
  int corner = gl_VertexID % 6;
  vec2 t = vec2(corner == 1 || corner == 2 || corner == 4 ? 1.0 : 0.0, corner == 2 || corner == 4 || corner == 5 ? 1.0 : 0.0);
  vec2 box = hi.x < lo.x ? vec2(0.0) : mix(lo, hi, t);
  vec2 tile = vec2(box.x / aspect, box.y) * tileScale + (t * 2.0 - 1.0) * 0.75 * float(hi.x >= lo.x);
  gl_Position = vec4(tile / tiles * 2.0 - 1.0, 0.0, 1.0);
}
