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

vec4 styleMeasure(FacePixel f) {
  vec2 P = f.P;
  vec4 res = vec4(f.rgb * f.s.a, f.s.a);
  const vec3 bl = vec3(0.25, 0.4, 0.95);
  float lw = max(Line_Width, 0.5) * f.px * 0.7;
  float th = 9.0 * f.px * Label_Size;
  float shuffle = floor(time * Clone_Rate * 0.25) * 0.1;

  for (int i = 0; i < MAXF; ++i) {
    if (i >= faceCount) break;
    float fa = faceAlpha(i);
    if (fa < 0.05) continue;
    vec2 lo = faceLo(i);
    vec2 hi = faceHi(i);
    vec2 e1 = faceEye1(i);
    vec2 e2 = faceEye2(i);
    vec2 fc = (lo + hi) * 0.5;
    vec2 fh = (hi - lo) * 0.5;
    vec2 mp = vec2((e1.x + e2.x) * 0.5, lo.y + 0.45 * fh.y);
    float ed = length(e2 - e1);

    vec2 rq = abs(P - fc) - fh * vec2(1.7, 1.5);
    if (rq.x > ed + 3.4 * th + 2.0 * lw + 2.0 * f.px || rq.y > ed + 1.4 * th + 2.0 * lw + 2.0 * f.px) continue;

    vec2 prev = fc;
    for (int k = 0; k < 7; ++k) {
      vec3 h = hash32(vec2(float(k), float(i) + shuffle));
      int sel = k % 3;
      vec2 feature = sel == 0 ? e1 : (sel == 1 ? e2 : mp);
      vec2 qc = fc + (h.xy - 0.5) * fh * vec2(3.4, 3.0);
      vec2 qh = vec2(ed * (0.45 + 0.35 * h.z), ed * (0.3 + 0.2 * h.x));
      mat2 R = rot2((h.z - 0.5) * 1.2);
      vec2 lp = R * (P - qc);

      if (abs(lp.x) < qh.x && abs(lp.y) < qh.y) res = vec4(srcRGB(toUV(feature + lp * (0.9 + 0.3 * h.y))), 1.0);

      float outline = (1.0 - smoothstep(0.0, lw, abs(max(abs(lp.x) - qh.x, abs(lp.y) - qh.y)))) * fa;
      float chain = segmentLine(P, prev, qc, lw) * fa * 0.8;
      res = over(layerPM(bl, max(outline, chain)), res);

      // R takes the frame into the quad, so the quad's corner qh goes back out with R's transpose.
      vec2 tq = (P - (qc + qh * R)) / vec2(0.75 * th, th);
      if (tq.x >= -0.2 && tq.x < 4.2 && tq.y >= -0.2 && tq.y < 1.2) {
        float ink = measureTagInk(tq, int(h.x * 999.0));
        res = over(layerPM(mix(vec3(0.96, 1.0, 0.92), vec3(0.05, 0.1, 0.3), ink), fa), res);
      }
      prev = qc;
    }
  }
  return res;
}
#endif
