#version 410 core
// One direction of the mask field's two Gaussian blurs: a small one (sigma 2 texels) into g and a
// large one (15 taps three texels apart, sigma about 12 texels) into b. The horizontal pass blurs
// the mask in r; the vertical pass finishes the blurs the horizontal pass left in g and b. Every
// tap lies on a texel centre, so texels are fetched directly, clamped to the edge.
uniform sampler2D src;
uniform float passIndex;  // 0 horizontal, 1 vertical
out vec4 fragColor;

void main() {
  bool horizontal = passIndex < 0.5;
  ivec2 last = textureSize(src, 0) - 1;
  ivec2 centre = ivec2(gl_FragCoord.xy);
  ivec2 step = horizontal ? ivec2(1, 0) : ivec2(0, 1);
  vec4 c = texelFetch(src, centre, 0);
  float small = 0.0;
  float smallWeight = 0.0;
  for (int i = -4; i <= 4; ++i) {
    float w = exp(-float(i * i) / 8.0);
    vec4 s = texelFetch(src, clamp(centre + step * i, ivec2(0), last), 0);
    small += w * (horizontal ? s.r : s.g);
    smallWeight += w;
  }
  float large = 0.0;
  float largeWeight = 0.0;
  for (int i = -7; i <= 7; ++i) {
    float w = exp(-float(i * i) / 32.0);
    vec4 s = texelFetch(src, clamp(centre + step * (3 * i), ivec2(0), last), 0);
    large += w * (horizontal ? s.r : s.b);
    largeWeight += w;
  }
  fragColor = vec4(c.r, small / smallWeight, large / largeWeight, c.a);
}
