
#if FX_GENERIC_INERTIA
uniform sampler2D inertiaTiles;  // per tile: r the largest displacement the taps can read, a 1 once made
uniform vec2 inertiaTileScale;   // tiles per unit of frame coordinate

// True where every tap reads a displacement under the rest threshold below, so the low-pass gives
// zero. Rounding in the filtering cannot lift a length by one percent.
bool inertiaAtRest(vec2 uv0) {
  ivec2 last = textureSize(inertiaTiles, 0) - 1;
  vec4 tile = texelFetch(inertiaTiles, clamp(ivec2(floor(uv0 * inertiaTileScale)), ivec2(0), last), 0);
  return tile.a == 1.0 && tile.r < 0.99 * 0.0015;
}
#endif

// The real entry of the main pass: places the effect's coordinate, runs the effect, then applies
// the framework's finishing steps the assembly switched on.
void main() {
  vec2 uv0 = i_uv / maxUV;
  fxUV = i_uv;
  fxUV0 = i_uv;

#if FX_GENERIC_INERTIA
  // Low-pass the spring displacement over a small golden-angle disc so the body moves as one piece.
  // The disc's radius is InertiaTiles::kTapRadius. Tiles at rest skip the taps: they would give zero.
  int taps = inertiaAtRest(uv0) ? 0 : 9;
  vec2 sum = vec2(0.0);
  float total = 0.0;
  for (int k = 0; k < 9; ++k) {
    if (k >= taps) break;
    float angle = 2.39996 * float(k);
    float radius = k == 0 ? 0.0 : 0.04 * sqrt(float(k) / 8.0);
    vec2 offset = vec2(cos(angle) * radius * resolution.y / resolution.x, sin(angle) * radius);
    float weight = k == 0 ? 2.0 : 1.0;
    sum += weight * inertiaD(uv0 + offset);
    total += weight;
  }
  vec2 Dm = taps == 0 ? vec2(0.0) : sum / total;
  float lengthBefore = length(Dm);
  if (lengthBefore > 0.02) Dm *= 0.02 / lengthBefore;
  Dm *= smoothstep(0.0015, 0.005, lengthBefore);  // no micro-jitter at rest
  fxUV = i_uv - Dm * Inertia * maxUV;
#endif

  fxMainZol();

#if FX_MAKE_3D
  if (Studio_3D > 0.001) fragColor = make3DPM(fragColor, uv0, Studio_3D * 0.9, Studio_3D * 0.6, Studio_3D * 0.7);
#endif

#if FX_MOTION_REVEAL
  if (Motion_Mode > 0.5 && Motion > 0.001) {
    float mv = smoothstep(0.02, 0.5, texture(revealField, i_uv).r);
    fragColor = mix(srcPM(uv0), fragColor, mix(1.0, mv, Motion));
  }
#endif

#if FX_BRAND
  fragColor = brandScreen(fragColor, uv0);
#endif
}
