#ifndef FX_PRE
// Eye Clone (style 2): grainy black and white, green boxes on the eyes and up to 40
// magnified, numbered copies of an eye per face, placed by the pre pass table.

vec4 styleEyeClone(FacePixel f) {
  vec2 P = f.P;
  float grey = clamp((f.L - 0.5) * 1.2 + 0.5 + 1.5 * f.grain, 0.0, 1.0);
  vec4 res = vec4(vec3(grey) * f.s.a, f.s.a);
  const vec3 gc = vec3(0.25, 1.0, 0.35);
  float lw = max(Line_Width, 0.5) * f.px;
  int n = int(Clones + 0.5);
  vec2 tagCell = vec2(7.0, 10.0) * f.px * Label_Size;
  vec2 tagInset = vec2(16.0, 11.0) * f.px * Label_Size;

  for (int i = 0; i < MAXF; ++i) {
    if (i >= faceCount) break;
    float fa = faceAlpha(i);
    if (fa < 0.05) continue;
    vec2 e1 = faceEye1(i);
    vec2 e2 = faceEye2(i);
    float ed = max(length(e2 - e1), 0.01);
    vec2 ch = vec2(0.42, 0.26) * ed;
    res = over(layerPM(gc, boxLine(P, e1, ch, lw) * fa), res);
    res = over(layerPM(gc, boxLine(P, e2, ch, lw) * fa), res);

    for (int k = 0; k < 40; ++k) {
      if (k >= n) break;
      vec4 t = texelFetch(preTex, ivec2(k, i), 0);
      vec2 bc = t.xy;
      float sc = max(t.z, 1e-3);
      vec2 bh = ch * sc;
      vec2 lp = P - bc;
      vec2 ext = max(bh + lw, tagInset);
      if (abs(lp.x) >= ext.x || abs(lp.y) >= ext.y) continue;
      if (abs(lp.x) < bh.x && abs(lp.y) < bh.y) {
        vec2 eye = t.w < 0.5 ? e1 : e2;
        float g = luma(srcRGB(toUV(eye + lp / sc)));
        res = vec4(mix(vec3(g), vec3(g) * vec3(0.9, 1.0, 0.9), 0.2), 1.0);
      }
      res = over(layerPM(gc, boxLine(P, bc, bh, lw) * fa), res);
      if (Labels) {
        vec2 lq = (P - (bc + bh - tagInset)) / tagCell;
        if (lq.y >= 0.0 && lq.y < 1.0 && lq.x >= 0.0 && lq.x < 2.0) {
          int digit = lq.x < 1.0 ? (k + 1) / 10 : (k + 1) % 10;
          res = over(layerPM(gc, glyph(vec2(fract(lq.x), lq.y), digit) * fa), res);
        }
      }
    }
  }
  return res;
}
#endif
