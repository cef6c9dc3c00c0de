#ifndef FX_PRE
// Feature Hack (style 8): the lower face blacked out, eyes and mouth cut out and pasted
// back larger and displaced with frames and pseudo-text tags, corner brackets, jaw dots,
// optional shifted slices. Everything re-rolls twice a second.
// The top stack is built front to back: each new layer goes beneath it.

// One cut-out (k = 0, 1 eyes, 2 mouth) beneath the top stack.
vec4 hackCutOut(vec2 P, float px, int k, vec2 c, float ed, vec2 ax, vec2 ay, float id, float tk, float fa, float lab,
                vec4 top) {
  bool eye = k < 2;
  vec2 hs = (eye ? vec2(0.38, 0.24) : vec2(0.72, 0.42)) * ed * (1.0 + 0.35 * Zoom);
  vec3 hk = hash32(vec2(3.0 * id + float(k), tk));
  vec2 off = (hk.xy - 0.5) * 0.4 * ed * Offset;
  vec2 rel = P - c - off;
  vec2 lq = vec2(dot(rel, ax), dot(rel, ay));
  vec2 dd = abs(lq) - hs;
  float sd = max(dd.x, dd.y);
  if (sd < 0.0) {
    float z = eye ? 1.0 + Zoom * 0.7 : 1.0 + Zoom * 0.45;
    top = over(top, vec4(srcRGB(toUV(c + (ax * lq.x + ay * lq.y) / z)), 1.0) * fa);
  }
  vec3 fcol = eye ? vec3(0.95, 0.35, 0.95) : vec3(0.25, 0.85, 1.0);
  top = over(top, layerPM(fcol, (1.0 - smoothstep(0.0, 1.2 * px, abs(sd))) * 0.6 * fa * lab));

  vec2 tg = lq - vec2(-hs.x, hs.y);
  if (lab > 0.5 && tg.x > 0.0 && tg.x < 0.42 * ed && tg.y > 0.0 && tg.y < 0.09 * ed) {
    float txt = (hash21(floor(tg / (1.6 * px)) + 9.0 * float(k)) >= 0.45 ? 1.0 : 0.0) *
                ((tg.y >= 0.02 * ed && tg.y <= 0.07 * ed) ? 1.0 : 0.0) * (tg.x >= 0.03 * ed ? 1.0 : 0.0);
    top = over(top, layerPM(mix(fcol, vec3(0.05), txt), fa));
  }
  return top;
}

// How far P lies outside the box lo..hi (negative inside).
float outsideBox(vec2 P, vec2 lo, vec2 hi) {
  vec2 fc = (lo + hi) * 0.5;
  vec2 bh = (hi - lo) * 0.5;
  return max(abs(P.x - fc.x) - bh.x, abs(P.y - fc.y) - bh.y);
}

// Whether face i can draw at P: not faint, and P near enough its box.
bool hackFaceReaches(int i, vec2 P, float px) {
  float ed;
  vec2 ax, ay;
  eyeAxes(i, ed, ax, ay);
  float d2 = outsideBox(P, faceLo(i), faceHi(i));
  return !(faceAlpha(i) < 0.05) && !(d2 > ed * (2.4 + 0.3 * Zoom + 0.3 * Offset) + 4.0 * px);
}

vec4 styleFeatureHack(FacePixel f) {
  vec2 P = f.P;
  float px = f.px;
  vec4 res = vec4(f.rgb * f.s.a, f.s.a);
#ifdef NO_FACES
  return res;
#endif
  vec4 top = vec4(0.0);
  float lab = Labels ? 1.0 : 0.0;
  float tk = floor(2.0 * time);

  uint faces = 0u;
  for (uint candidates = faceCandidates(); candidates != 0u;) {
    int i = takeBit(candidates);
    faces = withBit(faces, i, hackFaceReaches(i, P, px));
  }
  while (faces != 0u) {
    int i = takeBit(faces);
    float fa = faceAlpha(i);
    float id = faceId(i);
    vec2 lo = faceLo(i);
    vec2 hi = faceHi(i);
    vec2 no = faceNose(i);
    vec2 mo = faceMouth(i);
    float ed;
    vec2 ax, ay;
    eyeAxes(i, ed, ax, ay);
    vec2 fc = (lo + hi) * 0.5;
    float d2 = outsideBox(P, lo, hi);

    vec3 hh = hash32(vec2(id, tk));
    if (Slices > 0.0 && hh.z < Slices) {
      vec2 q = P - fc;
      float yq = dot(q, ay);
      if (abs(yq) < 0.35 * (hi.y - lo.y) && abs(dot(q, ax)) < 0.7 * (hi.x - lo.x)) {
        float band = floor(yq / (0.18 * ed));
        float shift = (fract(0.37 * band + hh.x) - 0.5) * 0.7 * ed;
        vec4 sm = srcPM(toUV(P - ax * shift));
        res = vec4(sm.rgb, max(sm.a, res.a));
      }
    }

    // Jaw: the lower face from the nose line down, rounded like a chin.
    vec2 jc = mo - 0.1 * ed * ay;
    vec2 jq = vec2(dot(P - jc, ax) / (1.55 * ed), dot(P - jc, ay) / (1.3 * ed));
    float jaw = (1.0 - smoothstep(0.97, 1.02, length(vec2(jq.x, min(jq.y, 0.0))))) *
                (jq.y <= dot(no - jc, ay) / (1.05 * ed) + 0.05 ? 1.0 : 0.0) * (abs(jq.x) <= 1.0 ? 1.0 : 0.0) * Jaw;
    res = mix(res, vec4(0.02, 0.02, 0.02, 1.0), jaw * fa);

    top = hackCutOut(P, px, 0, faceEye1(i), ed, ax, ay, id, tk, fa, lab, top);
    top = hackCutOut(P, px, 1, faceEye2(i), ed, ax, ay, id, tk, fa, lab, top);
    top = hackCutOut(P, px, 2, mo, ed, ax, ay, id, tk, fa, lab, top);

    vec2 cd = min(abs(P - lo), abs(P - hi));
    float bracket = (1.0 - smoothstep(0.0, 1.5 * px, abs(d2))) * (max(cd.x, cd.y) <= 0.25 * ed ? 1.0 : 0.0) * fa * lab;
    top = over(top, layerPM(vec3(0.85, 1.0, 0.2), bracket));

    for (int k = 0; k < 10; ++k) {
      if (fract(0.618 * float(k) + 0.3) + 0.4 < 0.5) continue;
      float a = 3.14159 * (0.1 + 0.8 * float(k) / 9.0);
      vec2 pt = no + ax * cos(a) * 1.05 * ed - ay * sin(a) * 1.15 * ed;
      top = over(top, layerPM(vec3(1.0), (1.0 - smoothstep(0.6 * px, 1.5 * px, length(P - pt))) * fa * lab));
    }
  }
  return over(top, res);
}
#endif
