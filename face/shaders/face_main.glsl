#ifndef FX_PRE
// Face shader entry: the prologue every style shares, then the style dispatch.

FacePixel facePixel() {
  FacePixel f;
  f.uv = i_uv / maxUV;
  f.P = toP(f.uv);
  f.px = PX();
  f.pal = int(Palette + 0.5);
  f.s = srcPM(f.uv);
  f.rgb = f.s.a > 1e-4 ? f.s.rgb / f.s.a : vec3(0.0);
  f.L = luma(f.rgb);
  f.grain = (hash21(gl_FragCoord.xy + fract(time * 7.3) * 100.0) - 0.5) * 0.08 * Grain;
  f.crowd = int(Style + 0.5) == 1;
  return f;
}

void main() {
  FacePixel f = facePixel();
  int style = int(Style + 0.5);
  vec4 res;
  if (style == 10)
    res = styleFaceCard(f);
  else if (style == 6)
    res = styleMeasure(f);
  else if (style == 7)
    res = styleMesh(f);
  else if (style == 4)
    res = stylePanels(f);
  else if (style == 8)
    res = styleFeatureHack(f);
  else if (style == 9)
    res = stylePetalDrape(f);
  else if (style == 5)
    res = styleEyeBand(f);
  else if (style == 3)
    res = styleCircuit(f);
  else if (style == 2)
    res = styleEyeClone(f);
  else
    res = styleSurveillance(f);  // 0, 1 and every unclaimed value
  fragColor = safePM(res);
}
#endif
