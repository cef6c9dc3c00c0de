#ifndef FX_PRE
// Surveillance (style 0) and Crowd Color (style 1): boxes with corner brackets, a label bar
// above each box and a scan line sweeping through it, over a duotone or grey frame.

// The label bar from the atlas: accent bar with glitching letters, logo in front.
// P in the frame of face i's label bar (before the glitch), the bar's height and its text's width.
vec2 survFontLabelPos(FacePixel f, int i, vec2 lo, vec2 hi, float lw, out float lh, out float tw) {
  float id = faceId(i);
  lh = max(16.0 * f.px * Label_Size, 0.16 * (hi - lo).y);
  tw = lh * max(labelAspect(labelUV[i]), 0.5);
  float ph = id * 1.7;
  float zs = 1.0 + Text_Zoom * 0.09 * sin(1.9 * time + ph);
  float sw = Text_Sway * 0.07 * sin(1.3 * time + 2.1 * ph);
  vec2 c0 = vec2((lo.x + hi.x) * 0.5 + Text_Sway * lh * 0.18 * sin(0.9 * time + ph), hi.y + 3.0 * lw + 0.62 * lh);
  return rot2(sw) * (f.P - c0) / zs;
}

vec4 survFontLabel(FacePixel f, int i, vec2 lo, vec2 hi, float lw, float a) {
  float id = faceId(i);
  vec4 luv = labelUV[i];
  float lh, tw;
  vec2 q = survFontLabelPos(f, i, lo, hi, lw, lh, tw);

  float nk = floor(14.0 * time);
  float band = floor((q.y / lh + 0.5) * 6.0);
  if (hash21(vec2(nk, band + id)) < 0.35 * Text_Noise) q.x += (hash21(vec2(band, nk + 3.0)) - 0.5) * lh * Text_Noise;

  vec4 ov = vec4(0.0);
  vec2 bar = vec2(q.x / (tw + 0.5 * lh) + 0.5, q.y / lh + 0.5);
  if (bar.x >= 0.0 && bar.x <= 1.0 && bar.y >= 0.0 && bar.y <= 1.0) {
    vec2 tt = vec2(q.x / tw + 0.5, q.y / lh + 0.5);
    float ink = 0.0;
    if (tt.x >= 0.0 && tt.x <= 1.0) {
      vec2 at = vec2(mix(luv.x, luv.z, tt.x), mix(luv.w, luv.y, tt.y));
      float split = hash21(vec2(nk, id)) >= 0.85 ? Text_Noise * 0.004 : 0.0;
      float ink0 = textureLod(labelTex, at, 0.0).r;
      float ink1 = textureLod(labelTex, at - vec2(split, 0.0), 0.0).r * 0.6;
      ink = max(ink0, ink1);
    }
    float fl = hash21(vec2(1.3 * nk, id)) >= 0.9 ? 1.0 - 0.35 * Text_Noise : 1.0;
    ov = layerPM(mix(sp(f.pal, 2), sp(f.pal, 3), ink), a * fl);
  }
  return over(brandLogoBeside(q, vec2(-(tw + 0.5 * lh) * 0.5, -lh * 0.5), lh) * a, ov);
}

// Corners of the built-in bar above face box lo..hi, and its height.
void survDigitBar(FacePixel f, vec2 lo, vec2 hi, float lw, out vec2 l0, out vec2 l1, out float lh) {
  lh = max(16.0 * f.px * Label_Size, 0.16 * (hi.y - lo.y));
  l0 = vec2(lo.x - 3.0 * lw, hi.y + 3.0 * lw);
  l1 = vec2(max(hi.x + 3.0 * lw, l0.x + 7.6 * 0.62 * lh), l0.y + lh);
}

// The built-in bar reading "IDID CC" above the box's left corner, logo in front.
vec4 survDigitLabel(FacePixel f, int i, vec2 lo, vec2 hi, float lw, float a) {
  vec2 P = f.P;
  vec2 l0, l1;
  float lh;
  survDigitBar(f, lo, hi, lw, l0, l1, lh);
  float cw = 0.62 * lh;
  vec4 ov = vec4(0.0);
  if (P.x >= l0.x && P.x <= l1.x && P.y >= l0.y && P.y <= l1.y) {
    vec2 lp = (P - l0 - vec2(0.3 * cw, 0.08 * lh)) / vec2(cw, 0.84 * lh);
    float ink = codeTagInk(lp, faceId(i), faceInfo[i].z);
    ov = layerPM(mix(sp(f.pal, 2), sp(f.pal, 3), ink), a);
  }
  return over(brandLogoBeside(P, l0, lh) * a, ov);
}

// Whether face i's label can draw at P: its bar or the logo beside it. The font label's glitch
// moves the bar sideways by at most half its height times Text_Noise; one percent of the height
// more absorbs rounding.
bool survLabelReaches(FacePixel f, int i, vec2 lo, vec2 hi, float lw) {
  float lh, tw;
  vec2 q, org, slack;
  vec2 size;
  if (fontLabels > 0.5) {
    q = survFontLabelPos(f, i, lo, hi, lw, lh, tw);
    size = vec2(tw + 0.5 * lh, lh);
    org = -0.5 * size;
    slack = vec2(0.5 * abs(Text_Noise) + 0.01, 0.01) * lh;
  } else {
    vec2 l1;
    q = f.P;
    survDigitBar(f, lo, hi, lw, org, l1, lh);
    size = l1 - org;
    slack = vec2(0.01 * lh);
  }
  vec2 d = abs(q - (org + 0.5 * size)) - 0.5 * size;
  return max(d.x, d.y) < max(slack.x, slack.y) || brandLogoBesideReaches(q, org, lh, slack);
}

// Whether face i can draw at P: its box, the frame and brackets within 3 lw outside it, or its label.
bool survReaches(FacePixel f, int i, float lw) {
  vec2 lo = faceLo(i);
  vec2 hi = faceHi(i);
  vec2 e = max(lo - f.P, f.P - hi);
  return !(faceAlpha(i) <= 0.001) && (max(e.x, e.y) <= 3.01 * lw || (Labels && survLabelReaches(f, i, lo, hi, lw)));
}

vec4 styleSurveillance(FacePixel f) {
  vec2 P = f.P;
  vec3 tinted = f.crowd ? vec3(clamp((f.L - 0.5) * 1.25 + 0.5 + f.grain, 0.0, 1.0))
                        : mix(sp(f.pal, 0), sp(f.pal, 1), clamp(1.1 * f.L + f.grain, 0.0, 1.0));
  vec3 col = mix(f.rgb, tinted, Tint);
  float lw = max(Line_Width, 0.5) * f.px;
  vec3 accent = sp(f.pal, 2);
  vec4 ov = vec4(0.0);
  float inside = 0.0;

#ifndef NO_FACES
  uint faces = 0u;
  for (uint candidates = faceCandidates(); candidates != 0u;) {
    int i = takeBit(candidates);
    faces = withBit(faces, i, survReaches(f, i, lw));
  }
  while (faces != 0u) {
    int i = takeBit(faces);
    float a = faceAlpha(i);
    if (a <= 0.001) continue;
    vec2 lo = faceLo(i);
    vec2 hi = faceHi(i);
    vec2 sz = hi - lo;

    vec2 d = min(P - lo, hi - P);
    float inBox = (d.x >= 0.0 && d.y >= 0.0) ? 1.0 : 0.0;
    inside = max(inside, inBox * a);

    // Hard frame just inside the box, brackets just outside its corners.
    float ol = inBox * (1.0 - step(lw, min(d.x, d.y)));
    vec2 e = max(lo - P, P - hi);
    float m = max(e.x, e.y);
    float outer = (m >= 0.0 && m <= 3.0 * lw) ? 1.0 : 0.0;
    vec2 cd = min(abs(P - lo), abs(P - hi));
    float corner = (min(cd.x, cd.y) <= 3.0 * lw && max(cd.x, cd.y) <= 0.22 * min(sz.x, sz.y)) ? outer : 0.0;
    ov = over(layerPM(accent, max(ol, corner) * a), ov);

    if (Labels) {
      if (fontLabels > 0.5)
        ov = over(survFontLabel(f, i, lo, hi, lw, a), ov);
      else
        ov = over(survDigitLabel(f, i, lo, hi, lw, a), ov);
    }

    float sy = lo.y + sz.y * fract(0.8 * faceInfo[i].w + 0.37 * float(i));
    float scanCov = inBox * (1.0 - smoothstep(0.0, 2.0 * f.px, abs(P.y - sy))) * 0.5 * Scan * a;
    ov = over(layerPM(accent, scanCov), ov);
  }
#endif

  vec3 popc = f.crowd ? mix(f.rgb, vec3(1.0, 0.42, 0.12) * (0.25 + 1.2 * f.L), 0.65)
                      : mix(f.rgb, sp(f.pal, 1) * (0.25 + f.L), 0.25);
  col = mix(col, popc, inside * Face_Pop);
  if (oddRow()) col *= 1.0 - 0.25 * Scanlines;
  return over(ov, vec4(col * f.s.a, f.s.a));
}
#endif
