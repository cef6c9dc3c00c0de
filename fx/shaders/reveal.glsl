#version 410 core
// The motion trail of the reveal: r a soft trail that fades and spreads, g this frame's motion.
// A texel moves when enough of its 3 x 3 neighbourhood changed, so isolated noise does not count.
// Every input has the target's size: texels are fetched directly, clamped to the edge.
uniform sampler2D curTex;   // this frame's stabilised input
uniform sampler2D prevTex;  // the previous frame's
uniform sampler2D histTex;  // the previous trail
uniform float thr;
uniform float decay;
uniform float warm;
out vec4 fragColor;

float luma(vec3 c) { return dot(c, vec3(0.299, 0.587, 0.114)); }

ivec2 lastTexel;

vec4 at(sampler2D tex, ivec2 q) { return texelFetch(tex, clamp(q, ivec2(0), lastTexel), 0); }

float changed(ivec2 q) {
  vec4 c = at(curTex, q);
  vec4 p = at(prevTex, q);
  float d = max(abs(luma(c.rgb) - luma(p.rgb)), 0.8 * abs(c.a - p.a));
  return d >= thr ? 1.0 : 0.0;
}

void main() {
  lastTexel = textureSize(curTex, 0) - 1;
  ivec2 centre = ivec2(gl_FragCoord.xy);
  float n = 0.0;
  for (int j = -1; j <= 1; ++j)
    for (int i = -1; i <= 1; ++i) n += changed(centre + ivec2(i, j));
  float raw = smoothstep(2.5, 5.0, n) * warm;
  float hb = 0.5 * at(histTex, centre).r + 0.125 * (at(histTex, centre + ivec2(2, 0)).r + at(histTex, centre - ivec2(2, 0)).r +
                                                     at(histTex, centre + ivec2(0, 2)).r + at(histTex, centre - ivec2(0, 2)).r);
  fragColor = vec4(max(raw, hb * decay), raw, 0.0, 1.0);
}
