#ifndef FX_PRE
// Panels (style 4): a surveillance wall. Yellow face boxes, the face crops in a strip of
// panels along the top, connector lines from each panel to its face and a code tag.

// Panel of face i in the strip along the top: centre and half size.
void panelRect(int i, float sw, out vec2 pc, out vec2 ph) {
  pc = vec2((float(i) + 0.5) * sw, 0.86);
  ph = vec2(min(0.42 * sw, 0.11), 0.1);
}

// Whether face i can draw at P: its box outline, its panel and outline, the connector between
// them or its code tag, each as far as it can reach (outlines lw, the connector 0.8 lw, one
// percent more for rounding).
bool panelsReach(int i, vec2 P, float sw, float lw, float lh) {
  vec2 lo = faceLo(i);
  vec2 hi = faceHi(i);
  vec2 fc = (lo + hi) * 0.5;
  vec2 fh = (hi - lo) * 0.5 * (1.0 + Box_Pad);
  vec2 pc, ph;
  panelRect(i, sw, pc, ph);
  vec2 db = abs(P - fc) - fh;
  vec2 dp = abs(P - pc) - ph;
  vec2 a = pc - vec2(0.0, ph.y);
  vec2 ba = vec2(fc.x, fc.y + fh.y) - a;
  vec2 pa = P - a;
  float t = clamp(dot(pa, ba) / max(dot(ba, ba), 1e-8), 0.0, 1.0);
  vec2 l0 = vec2(lo.x - fh.x * Box_Pad, hi.y + fh.y * Box_Pad + 2.0 * lw);
  vec2 lq = (P - l0) / vec2(0.75 * lh, lh);
  bool tag = Labels && lq.y >= -0.01 && lq.y < 1.01 && lq.x >= -0.01 && lq.x < 7.01;
  return !(faceAlpha(i) < 0.05) &&
         (abs(max(db.x, db.y)) < 1.01 * lw || max(dp.x, dp.y) < 1.01 * lw || length(pa - ba * t) < 0.81 * lw || tag);
}

vec4 stylePanels(FacePixel f) {
  vec2 P = f.P;
  vec3 base = mix(f.rgb, f.L * vec3(0.9, 0.95, 1.0), 0.6 * Tint);
  vec4 res = vec4(base * f.s.a, f.s.a);
  const vec3 yc = vec3(1.0, 0.85, 0.1);
  float lw = max(Line_Width, 0.5) * f.px;
  float sw = ASPECT() / float(max(faceCount, 1));
  float lh = 11.0 * f.px * Label_Size;

#ifdef NO_FACES
  return res;
#endif
  uint faces = 0u;
  for (uint candidates = faceCandidates(); candidates != 0u;) {
    int i = takeBit(candidates);
    faces = withBit(faces, i, panelsReach(i, P, sw, lw, lh));
  }
  while (faces != 0u) {
    int i = takeBit(faces);
    float fa = faceAlpha(i);
    if (fa < 0.05) continue;
    vec2 lo = faceLo(i);
    vec2 hi = faceHi(i);
    vec2 fc = (lo + hi) * 0.5;
    vec2 fh = (hi - lo) * 0.5 * (1.0 + Box_Pad);
    res = over(layerPM(yc, boxLine(P, fc, fh, lw) * fa), res);

    vec2 pc, ph;
    panelRect(i, sw, pc, ph);
    if (abs(P.x - pc.x) < ph.x && abs(P.y - pc.y) < ph.y) {
      vec3 crop = srcRGB(toUV(fc + (P - pc) / ph * fh));
      res = vec4(mix(crop, vec3(1.0, 0.9, 0.6) * luma(crop), 0.15), 1.0);
    }
    res = over(layerPM(yc, boxLine(P, pc, ph, lw) * fa), res);
    res = over(layerPM(yc, segmentLine(P, pc - vec2(0.0, ph.y), vec2(fc.x, fc.y + fh.y), 0.8 * lw) * fa * 0.8), res);

    if (Labels) {
      vec2 l0 = vec2(lo.x - fh.x * Box_Pad, hi.y + fh.y * Box_Pad + 2.0 * lw);
      vec2 lq = (P - l0) / vec2(0.75 * lh, lh);
      if (lq.y >= 0.0 && lq.y < 1.0 && lq.x >= 0.0 && lq.x < 7.0) {
        float ink = codeTagInk(lq, faceId(i), faceInfo[i].z);
        res = over(layerPM(mix(yc, vec3(0.0), ink), fa), res);
      }
    }
  }
  return res;
}
#endif
