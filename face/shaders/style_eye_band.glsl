#ifndef FX_PRE
// Eye Band (style 5): a band of nine neon stripes across each face's eyes, streaking out
// sideways and tapering over Band_Length.

const vec3 EYE_BAND_COLOURS[6] = vec3[6](vec3(1.000, 0.257, 0.317), vec3(0.419, 0.383, 0.962),
                                         vec3(0.999, 0.449, 0.933), vec3(0.397, 0.775, 1.000),
                                         vec3(0.135, 1.000, 1.000), vec3(1.000, 0.121, 1.000));

// Coverage of face i's band at P (0 outside), with P in the band's frame (lp), the band's half
// height and how far P lies past the band's core along it.
float eyeBandInside(int i, vec2 P, float ext, out vec2 lp, out float hh, out float along) {
  vec2 e1 = faceEye1(i);
  vec2 e2 = faceEye2(i);
  vec2 ec = (e1 + e2) * 0.5;
  vec2 ax = normalize(e2 - e1 + vec2(1e-5, 0.0));
  vec2 ay = vec2(-ax.y, ax.x);
  float ed = max(length(e2 - e1), 1e-5);
  lp = vec2(dot(P - ec, ax), dot(P - ec, ay));
  hh = 0.6 * ed;
  float hw = 1.1 * ed;
  along = max(abs(lp.x) - hw, 0.0);
  return step(abs(lp.y), hh * (1.0 - 0.35 * smoothstep(0.0, ext + 0.001, along))) *
         (1.0 - smoothstep(0.6 * ext, ext + 0.001, along));
}

bool eyeBandReaches(int i, vec2 P, float ext) {
  vec2 lp;
  float hh, along;
  return !(faceAlpha(i) < 0.05) && !(eyeBandInside(i, P, ext, lp, hh, along) <= 0.0);
}

vec4 styleEyeBand(FacePixel f) {
  vec2 P = f.P;
  vec4 res = vec4(f.rgb * (1.0 - 0.6 * Tint) * f.s.a, f.s.a);
  float ext = 1.2 * Band_Length;

#ifdef NO_FACES
  return res;
#endif
  uint faces = 0u;
  for (uint candidates = faceCandidates(); candidates != 0u;) {
    int i = takeBit(candidates);
    faces = withBit(faces, i, eyeBandReaches(i, P, ext));
  }
  while (faces != 0u) {
    int i = takeBit(faces);
    float fa = faceAlpha(i);
    if (fa < 0.05) continue;
    vec2 lp;
    float hh, along;
    float inside = eyeBandInside(i, P, ext, lp, hh, along);
    if (inside <= 0.0) continue;

    float sy = lp.y / hh * 0.5 + 0.5;
    float stripe = floor(9.0 * sy) * 7.0 / 9.0;
    float fs = fract(9.0 * sy);
    vec3 sc = EYE_BAND_COLOURS[int(clamp(stripe, 0.0, 5.0))];
    float core = 1.0 - smoothstep(0.0, 0.45, abs(fs - 0.5));
    float fl = 0.85 + 0.15 * sin(20.0 * time + 3.0 * stripe + 60.0 * along);
    vec3 col = sc * (0.6 + 0.8 * core) * fl + vec3(1.0) * pow(core, 6.0) * 0.5;
    res = over(layerPM(col, inside * fa * (0.75 + 0.25 * core)), res);
  }
  return res;
}
#endif
