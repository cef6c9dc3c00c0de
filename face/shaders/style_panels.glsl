#ifndef FX_PRE
// Panels (style 4): a surveillance wall. Yellow face boxes, the face crops in a strip of
// panels along the top, connector lines from each panel to its face and a code tag.

vec4 stylePanels(FacePixel f) {
  vec2 P = f.P;
  vec3 base = mix(f.rgb, f.L * vec3(0.9, 0.95, 1.0), 0.6 * Tint);
  vec4 res = vec4(base * f.s.a, f.s.a);
  const vec3 yc = vec3(1.0, 0.85, 0.1);
  float lw = max(Line_Width, 0.5) * f.px;
  float sw = ASPECT() / float(max(faceCount, 1));
  float lh = 11.0 * f.px * Label_Size;

  for (int i = 0; i < MAXF; ++i) {
    if (i >= faceCount) break;
    float fa = faceAlpha(i);
    if (fa < 0.05) continue;
    vec2 lo = faceLo(i);
    vec2 hi = faceHi(i);
    vec2 fc = (lo + hi) * 0.5;
    vec2 fh = (hi - lo) * 0.5 * (1.0 + Box_Pad);
    res = over(layerPM(yc, boxLine(P, fc, fh, lw) * fa), res);

    vec2 pc = vec2((float(i) + 0.5) * sw, 0.86);
    vec2 ph = vec2(min(0.42 * sw, 0.11), 0.1);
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
