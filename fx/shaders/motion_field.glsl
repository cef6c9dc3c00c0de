#version 410 core
// Where the picture changes, at the field's resolution: r a trail that blurs outwards and fades,
// g this frame's motion, b the luma the next frame compares with.
uniform sampler2D inputTexture;
uniform sampler2D prevTex;
uniform vec2 maxUV;
uniform vec2 fieldTexel;
uniform float sens;
uniform float decay;
uniform float warm;
in vec2 uv;
out vec4 fragColor;

void main() {
  vec2 o = fieldTexel * 0.25;
  float lc = 0.0;
  for (int k = 0; k < 4; ++k) {
    vec2 tap = uv + vec2((k & 1) == 0 ? -o.x : o.x, k < 2 ? -o.y : o.y);
    lc += dot(texture(inputTexture, clamp(tap, 0.0, 1.0) * maxUV).rgb, vec3(0.299, 0.587, 0.114));
  }
  lc *= 0.25;
  // The previous field has the target's size: its texels are fetched directly.
  ivec2 centre = ivec2(gl_FragCoord.xy);
  ivec2 last = textureSize(prevTex, 0) - 1;
  vec4 p = texelFetch(prevTex, centre, 0);
  float thr = mix(0.14, 0.012, sens);  // higher sensitivity, lower threshold
  float raw = smoothstep(thr, 2.5 * thr + 0.02, abs(lc - p.b)) * warm;
  float nb = 0.25 * (texelFetch(prevTex, clamp(centre + ivec2(1, 0), ivec2(0), last), 0).r +
                     texelFetch(prevTex, clamp(centre - ivec2(1, 0), ivec2(0), last), 0).r +
                     texelFetch(prevTex, clamp(centre + ivec2(0, 1), ivec2(0), last), 0).r +
                     texelFetch(prevTex, clamp(centre - ivec2(0, 1), ivec2(0), last), 0).r);
  fragColor = vec4(max(raw, mix(p.r, nb, 0.5) * decay), raw, lc, 1.0);
}
