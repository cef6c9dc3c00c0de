#version 410 core
// Sets the bit of this quad's piece in the tile's 96-bit mask (blended with logical OR) when the
// tile meets the piece's reach disc or its floor shadow's box.
uniform float aspect;
uniform vec2 tileScale;  // tiles per unit of uv
flat in int piece;
flat in vec3 reach;
flat in vec3 shadowBox;
out uvec4 mask;

void main() {
  // The tile's rectangle in aspect space.
  vec2 lo = floor(gl_FragCoord.xy) / tileScale * vec2(aspect, 1.0);
  vec2 hi = (floor(gl_FragCoord.xy) + 1.0) / tileScale * vec2(aspect, 1.0);
  vec2 nearest = clamp(reach.xy, lo, hi);
  bool inReach = reach.z >= 0.0 && length(reach.xy - nearest) <= reach.z * 1.001 + 1e-5;  // a hair wider than the draw's own test
  bool inShadow = shadowBox.x <= shadowBox.y && lo.x <= shadowBox.y && hi.x >= shadowBox.x && lo.y <= shadowBox.z;
  if (!inReach && !inShadow) discard;
  mask = uvec4(0u);
  mask[piece / 32] = 1u << uint(piece % 32);
}
