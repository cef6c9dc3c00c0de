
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

// Tap k of the disc at angle 2.39996 k and radius 0.04 sqrt(k / 8) of the frame height (the radius
// is InertiaTiles::kTapRadius): (cos, sin) times the radius, as float32 values. A chain of
// choices, not an array: the compiler would unroll a loop that indexes an array by its counter.
vec2 inertiaTap(int k) {
  return k == 1   ? vec2(-0.0104279397, 0.00955290813)
         : k == 2 ? vec2(0.00174838735, -0.0199234318)
         : k == 3 ? vec2(0.0149038341, 0.0194390267)
         : k == 4 ? vec2(-0.0278519653, -0.00492625404)
         : k == 5 ? vec2(0.0266816057, -0.0169732682)
         : k == 6 ? vec2(-0.00899231713, 0.0334535241)
         : k == 7 ? vec2(-0.0172462873, -0.033204902)
         : k == 8 ? vec2(0.0375731997, 0.013720586)
                  : vec2(0.0);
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
  // Tiles at rest skip the taps: they would give zero. The taps run in a loop whose count is not
  // known when the shader is compiled: a software rasteriser then leaves it after one pass where
  // every pixel of a block rests, while the body of an unrolled loop would run under an all-off mask.
  int taps = inertiaAtRest(uv0) ? 0 : 9;
  vec2 sum = vec2(0.0);
  for (int k = 0; k < taps; ++k) {
    vec2 tap = inertiaTap(k);
    vec2 offset = vec2(tap.x * resolution.y / resolution.x, tap.y);
    sum += (k == 0 ? 2.0 : 1.0) * inertiaD(uv0 + offset);
  }
  vec2 Dm = taps == 0 ? vec2(0.0) : sum / 10.0;  // the weights: 2 at the centre, 1 at the others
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
