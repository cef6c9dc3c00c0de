#ifndef FX_PRE
// Measure (style 6): eye and mouth crops in seven tilted quads around each face, chained
// by thin blue lines, each with a tag that reads like a measurement (4.27).

// Cells 0 to 3 read like 4.27: hundreds, a decimal point, tens, units. The tag's margin (cells
// -1 and 4) stays blank.
float measureTagInk(vec2 tq, int n) {
  int ci = int(floor(tq.x));
  float fx = fract(tq.x);
  if (ci < 0 || ci > 3) return 0.0;
  if (ci == 1) return (abs(fx - 0.3) <= 0.12 && tq.y >= 0.1 && tq.y <= 0.3) ? 1.0 : 0.0;
  int digit = ci == 0 ? n / 100 : (ci == 2 ? (n / 10) % 10 : n % 10);
  return glyph(vec2(fx, tq.y), digit);
}

// A face's frame for its quads: box centre and half size, eyes, mouth point, eye distance.
struct MeasureFace {
  float fa;
  vec2 fc, fh, e1, e2, mp;
  float ed;
};

// Face i; false when the face is faint or P lies beyond every quad, chain and tag.
bool measureFace(int i, vec2 P, float lw, float th, float px, out MeasureFace m) {
  m.fa = faceAlpha(i);
  vec2 lo = faceLo(i);
  vec2 hi = faceHi(i);
  m.e1 = faceEye1(i);
  m.e2 = faceEye2(i);
  m.fc = (lo + hi) * 0.5;
  m.fh = (hi - lo) * 0.5;
  m.mp = vec2((m.e1.x + m.e2.x) * 0.5, lo.y + 0.45 * m.fh.y);
  m.ed = length(m.e2 - m.e1);
  vec2 rq = abs(P - m.fc) - m.fh * vec2(1.7, 1.5);
  return !(m.fa < 0.05) &&
         !(rq.x > m.ed + 3.4 * th + 2.0 * lw + 2.0 * px || rq.y > m.ed + 1.4 * th + 2.0 * lw + 2.0 * px);
}

// Quad k of face i: its hashes, centre, half size and rotation into the quad.
void measureQuad(MeasureFace m, int i, int k, float shuffle, out vec3 h, out vec2 qc, out vec2 qh, out mat2 R) {
  h = hash32(vec2(float(k), float(i) + shuffle));
  qc = m.fc + (h.xy - 0.5) * m.fh * vec2(3.4, 3.0);
  qh = vec2(m.ed * (0.45 + 0.35 * h.z), m.ed * (0.3 + 0.2 * h.x));
  R = rot2((h.z - 0.5) * 1.2);
}

vec2 measureQuadCentre(MeasureFace m, int i, int k, float shuffle) {
  return m.fc + (hash32(vec2(float(k), float(i) + shuffle)).xy - 0.5) * m.fh * vec2(3.4, 3.0);
}

// Tag coordinate: R takes the frame into the quad, so the quad's corner qh goes back out with R's
// transpose.
vec2 measureTagPos(vec2 P, vec2 qc, vec2 qh, mat2 R, float th) {
  return (P - (qc + qh * R)) / vec2(0.75 * th, th);
}

// Whether quad k can draw at P: its crop or outline (within lw of its edge), the chain from the
// previous quad (within lw of the segment) or its tag. One percent more absorbs rounding.
bool measureQuadReaches(vec2 P, vec2 prev, vec2 qc, vec2 qh, mat2 R, float lw, float th) {
  vec2 lp = R * (P - qc);
  if (max(abs(lp.x) - qh.x, abs(lp.y) - qh.y) < 1.01 * lw) return true;
  vec2 pa = P - prev;
  vec2 ba = qc - prev;
  float t = clamp(dot(pa, ba) / max(dot(ba, ba), 1e-8), 0.0, 1.0);
  if (length(pa - ba * t) < 1.01 * lw) return true;
  vec2 tq = measureTagPos(P, qc, qh, R, th);
  return tq.x >= -0.21 && tq.x < 4.21 && tq.y >= -0.21 && tq.y < 1.21;
}

vec4 styleMeasure(FacePixel f) {
  vec2 P = f.P;
  vec4 res = vec4(f.rgb * f.s.a, f.s.a);
#ifdef NO_FACES
  return res;
#endif
  const vec3 bl = vec3(0.25, 0.4, 0.95);
  float lw = max(Line_Width, 0.5) * f.px * 0.7;
  float th = 9.0 * f.px * Label_Size;
  float shuffle = floor(time * Clone_Rate * 0.25) * 0.1;
  MeasureFace m;

  uint faces = 0u;
  for (uint candidates = faceCandidates(); candidates != 0u;) {
    int i = takeBit(candidates);
    faces = withBit(faces, i, measureFace(i, P, lw, th, f.px, m));
  }
  while (faces != 0u) {
    int i = takeBit(faces);
    measureFace(i, P, lw, th, f.px, m);
    float fa = m.fa;
    vec3 h;
    vec2 qc, qh;
    mat2 R;
    // The seven quads, chained from the box centre; only those that can draw at P are drawn.
    uint quads = 0u;
    vec2 prev = m.fc;
    for (int k = 0; k < 7; ++k) {
      measureQuad(m, i, k, shuffle, h, qc, qh, R);
      quads = withBit(quads, k, measureQuadReaches(P, prev, qc, qh, R, lw, th));
      prev = qc;
    }
    while (quads != 0u) {
      int k = takeBit(quads);
      measureQuad(m, i, k, shuffle, h, qc, qh, R);
      prev = k == 0 ? m.fc : measureQuadCentre(m, i, k - 1, shuffle);
      int sel = k % 3;
      vec2 feature = sel == 0 ? m.e1 : (sel == 1 ? m.e2 : m.mp);
      vec2 lp = R * (P - qc);

      if (abs(lp.x) < qh.x && abs(lp.y) < qh.y) res = vec4(srcRGB(toUV(feature + lp * (0.9 + 0.3 * h.y))), 1.0);

      float outline = (1.0 - smoothstep(0.0, lw, abs(max(abs(lp.x) - qh.x, abs(lp.y) - qh.y)))) * fa;
      float chain = segmentLine(P, prev, qc, lw) * fa * 0.8;
      res = over(layerPM(bl, max(outline, chain)), res);

      vec2 tq = measureTagPos(P, qc, qh, R, th);
      if (tq.x >= -0.2 && tq.x < 4.2 && tq.y >= -0.2 && tq.y < 1.2) {
        float ink = measureTagInk(tq, int(h.x * 999.0));
        res = over(layerPM(mix(vec3(0.96, 1.0, 0.92), vec3(0.05, 0.1, 0.3), ink), fa), res);
      }
    }
  }
  return res;
}
#endif
