#ifndef FX_PRE
// Circuit (style 3): a mirrored neon tape circuit inside an oval over each face, with
// the eyes and the mouth left free. The pattern is the same for every face.

// Whether face i can draw at P: not faint, and P inside the oval the circuit fills.
bool circuitReaches(int i, vec2 P) {
  vec2 lo = faceLo(i);
  vec2 hi = faceHi(i);
  vec2 c = vec2((faceEye1(i).x + faceEye2(i).x) * 0.5, (lo.y + hi.y) * 0.5);
  vec2 fp = (P - c) / ((hi - lo) * 0.5);
  return !(faceAlpha(i) < 0.05) && !(length(fp * vec2(1.05, 0.85)) > 1.0);
}

vec4 styleCircuit(FacePixel f) {
  vec2 P = f.P;
  vec4 res = vec4(f.rgb * f.s.a, f.s.a);
  const vec3 nc = vec3(0.55, 1.0, 0.15);

#ifdef NO_FACES
  return res;
#endif
  uint faces = 0u;
  for (uint candidates = faceCandidates(); candidates != 0u;) {
    int i = takeBit(candidates);
    faces = withBit(faces, i, circuitReaches(i, P));
  }
  while (faces != 0u) {
    int i = takeBit(faces);
    float fa = faceAlpha(i);
    if (fa < 0.05) continue;
    vec2 lo = faceLo(i);
    vec2 hi = faceHi(i);
    vec2 e1 = faceEye1(i);
    vec2 e2 = faceEye2(i);
    vec2 c = vec2((e1.x + e2.x) * 0.5, (lo.y + hi.y) * 0.5);
    vec2 hs = (hi - lo) * 0.5;
    vec2 fp = (P - c) / hs;

    if (length(fp * vec2(1.05, 0.85)) > 1.0) continue;
    float eyeR = 0.28 * length(e2 - e1);
    if (length(P - e1) < eyeR || length(P - e2) < eyeR) continue;
    if (fp.y < -0.55 && abs(fp.x) < 0.38) continue;

    vec2 g = vec2(abs(fp.x), fp.y) * vec2(3.0, 3.6) + vec2(0.0, 3.6);
    vec2 id = floor(g);
    vec2 fr = fract(g);
    float cellP = 2.0 * hs.y / 3.6;
    float d = 1000.0;
    if (hash21(id + 3.1) > 0.45) d = min(d, fr.y * cellP);
    if (hash21(id + 17.3) > 0.5) d = min(d, fr.x * cellP);
    if (hash21(id + 41.0) > 0.7) d = min(d, abs(fr.x - fr.y) * cellP * 0.7);

    float w = max(Line_Width, 0.5) * f.px * 4.5 * (hs.y / 0.18);
    float core = 1.0 - smoothstep(0.35 * w, 0.45 * w, d);
    float tape = 1.0 - smoothstep(0.9 * w, w, d);
    float glow = 0.35 * exp(-d / (1.5 * w));
    res = over(layerPM(nc, glow * fa), res);
    res = over(layerPM(vec3(0.02), tape * fa), res);
    res = over(layerPM(1.2 * nc, core * fa), res);
  }
  return res;
}
#endif
