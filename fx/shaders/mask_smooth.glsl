#version 410 core
// The mask field smoothed over time: small changes follow slowly, large ones pass at once. Both
// inputs have the target's size, so each texel is fetched directly.
uniform sampler2D curTex;
uniform sampler2D prevTex;
uniform float amin;
uniform float warm;
out vec4 fragColor;

void main() {
  ivec2 texel = ivec2(gl_FragCoord.xy);
  vec4 cur = texelFetch(curTex, texel, 0);
  vec4 prev = texelFetch(prevTex, texel, 0);
  vec4 a = clamp(amin + smoothstep(0.06, 0.35, abs(cur - prev)), 0.0, 1.0);
  fragColor = warm > 0.5 ? mix(prev, cur, a) : cur;
}
