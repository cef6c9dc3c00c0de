// One piece of the layered debris draw, at the pixels of its box: its colour goes over the front or
// the back layer (blended in piece order, so later pieces cover earlier ones, as in the tiled
// draw), its glow adds up in the front or back glow layer. The layers are composited with the
// effect's picture by debris_resolve.glsl. Built once per material with DEBRIS_MATERIAL defined
// and the row's values as constants, and with DEBRIS_TEXEL_TAPS for an effect's picture of the
// layers' size whose height is a multiple of 20; with DEBRIS_ANGLE_SUMS, fragments' rims are
// worked out without trigonometry per pixel (rimRadius).
uniform vec2 viewportSize;  // the layers' size
flat in PieceView view;  // of this box's piece
layout(location = 0) out vec4 front;
layout(location = 1) out vec4 back;
layout(location = 2) out vec4 glowFrontAndShadow;  // alpha 0: the floor shadow there is kept by maximum
layout(location = 3) out vec4 glowBack;

#ifdef DEBRIS_TEXEL_TAPS
uniform int tapTexels;  // 0.05 picture heights in texels
uniform sampler2D fxTexels;  // the effect's picture without filtering, clamped to its edges

// Around() where its four taps fall on texel centres: the same texels, read as they are, which a
// software rasteriser does far faster than filtered reads (and, through a sampler without
// filtering, faster than fetches by index). Edge texels stand in for those beyond the picture, as
// the filtered reads clamp to them.
Surroundings aroundTexels() {
  vec2 size = vec2(textureSize(fxTexels, 0)), at = gl_FragCoord.xy;
  vec2 x = vec2(float(tapTexels), 0.0), y = vec2(0.0, float(tapTexels));
  return roomFrom(0.25 * (texture(fxTexels, (at + x) / size) + texture(fxTexels, (at - x) / size) +
                          texture(fxTexels, (at + y) / size) + texture(fxTexels, (at - y) / size)));
}
#endif

void main() {
  if (!insideBox()) discard;
  uv = gl_FragCoord.xy / viewportSize;
  vec2 P = vec2(uv.x * aspect, uv.y);
  vec4 c;
  float m, emissive;
#ifdef DEBRIS_TEXEL_TAPS
  Surroundings room = aroundTexels();
#else
  Surroundings room = Around();
#endif
  if (!pieceAt(view, P, room, c, m, emissive)) discard;
  bool inFront = view.z < -0.05;
  vec3 glow = vec3(0.0);
  if (emissive > 0.0) {
    glow = c.rgb * m * emissive;
    c *= 1.0 - emissive;
  }
  c *= m;
  front = inFront ? c : vec4(0.0);
  back = inFront ? vec4(0.0) : c;
  glowFrontAndShadow = vec4(inFront ? glow : vec3(0.0), 0.0);
  glowBack = vec4(inFront ? vec3(0.0) : glow, 0.0);
}
