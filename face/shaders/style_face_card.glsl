#ifndef FX_PRE
// Face Card (style 10): every face cut out into its own ID card with a thin cyan frame,
// brighter corner brackets, the face's label and logo across the top and a hairline rule.
// Outside the cards the frame is see-through unless Background keeps it.

// Header: label text with shadow and glitch, brand logo, rule with end ticks; tq is the
// card coordinate from its bottom-left corner.
vec4 cardHeader(vec4 card, vec2 tq, float cw, float ch, float m, float px, int i, float inside) {
  const vec3 cy = vec3(0.25, 0.85, 1.0);
  const vec3 tc = vec3(0.62, 0.92, 1.0);
  float id = faceId(i);
  vec4 luv = labelUV[i];
  float asp = labelAspect(luv);
  float lg = brandWithText() ? 1.25 * brandLogoPos.z * brandLogoAsp() + 0.35 : 0.0;
  float th = min(0.088 * ch * Label_Size, (cw - 2.0 * m) / max(asp + lg, 0.5));
  float tw = clamp(cw - 2.0 * m - lg * th, asp * th, 1.8 * asp * th);
  vec2 o = vec2(m + lg * th, ch - 0.45 * m - th);

  float nk = floor(12.0 * time);
  vec2 tt = (tq - o) / vec2(max(tw, 1e-4), th);
  if (hash21(vec2(nk, floor(5.0 * tt.y) + id)) < 0.25 * Text_Noise) tt.x += (hash21(vec2(nk, 7.0)) - 0.5) * 0.05 * Text_Noise;
  float ink = labelInk(luv, tt);
  float sh = labelInk(luv, tt + vec2(-0.004, 0.06));
  card = over(layerPM(vec3(0.0, 0.05, 0.15), sh * 0.28 * inside), card);
  float fl = hash21(vec2(1.7 * nk, id)) >= 0.93 ? 1.0 - 0.3 * Text_Noise : 1.0;
  card = over(layerPM(tc, ink * fl * inside), card);
  if (lg > 0.0) card = over(brandLogoBeside(tq, o, th) * inside, card);

  float ry = ch - 0.45 * m - 1.18 * th;
  if (tq.x >= 0.5 * m && tq.x <= cw - 0.5 * m) {
    float rl = 1.0 - smoothstep(0.0, 0.9 * px, abs(tq.y - ry));
    float tick = (tq.x <= 0.5 * m + 0.12 * cw || tq.x >= cw - 0.5 * m - 0.12 * cw) ? 1.0 : 0.0;
    card = over(layerPM(cy, rl * (0.35 + 0.55 * tick) * inside), card);
  }
  return card;
}

// Face i's card at P: the face's box centre and size without the pad, the card's size, P in the
// card's frame (q, from its centre) and the signed distance to its edge.
struct CardFrame {
  vec2 fc, off, q, hs;
  float cw, ch, sd;
};

CardFrame cardFrame(int i, vec2 P) {
  CardFrame c;
  vec2 lo = faceLo(i);
  vec2 hi = faceHi(i);
  vec2 fs = (hi - lo) / (1.0 + Box_Pad);
  c.fc = (lo + hi) * 0.5;
  vec2 ev = faceEye2(i) - faceEye1(i);
  if (ev.x < 0.0) ev = -ev;
  float roll = clamp(atan(ev.y, max(ev.x, 1e-4)), -0.6, 0.6) * Card_Tilt;

  c.cw = max(fs.x, 0.8 * fs.y) * 2.15 * Card_Size;
  c.ch = c.cw / max(Card_Aspect, 0.2);
  c.off = cardOff[i];
  vec2 cc = c.fc + vec2(0.0, 0.11 * c.ch) + c.off;
  c.q = rot2(-roll) * (P - cc);
  c.hs = vec2(c.cw, c.ch) * 0.5;
  c.sd = max(abs(c.q.x) - c.hs.x, abs(c.q.y) - c.hs.y);
  return c;
}

// Nothing of a card reaches further than its frame line and corner brackets.
bool cardReaches(int i, vec2 P, float lw, float px) {
  return !(faceAlpha(i) < 0.05) && !(cardFrame(i, P).sd > 3.0 * lw + 2.0 * px);
}

vec4 styleFaceCard(FacePixel f) {
  // Cards are screen-locked to the faces: P comes from the undisplaced coordinate, so the
  // cards never get an inertia sway.
  vec2 P = toP(fxUV0 / maxUV);
  float px = f.px;
  vec4 res = vec4(f.rgb * f.s.a, f.s.a) * Background;
#ifdef NO_FACES
  return res;
#endif
  const vec3 cy = vec3(0.25, 0.85, 1.0);
  float lw = max(0.45 * Line_Width, 0.8) * px;
  bool header = Labels && fontLabels > 0.5;

  uint faces = 0u;
  for (uint candidates = faceCandidates(); candidates != 0u;) {
    int i = takeBit(candidates);
    faces = withBit(faces, i, cardReaches(i, P, lw, px));
  }
  while (faces != 0u) {
    int i = takeBit(faces);
    float fa = faceAlpha(i);
    CardFrame c = cardFrame(i, P);
    vec2 fc = c.fc, off = c.off, q = c.q, hs = c.hs;
    float cw = c.cw, ch = c.ch, sd = c.sd;
    float inside = 1.0 - smoothstep(-0.6 * px, 0.6 * px, sd);

    // The picture moves with its card; Card_Zoom magnifies around the face.
    vec3 pr = srcRGB(toUV(fc + (P - off - fc) / max(Card_Zoom, 0.2)));
    pr = mix(pr, clamp(pr * vec3(0.88, 0.97, 1.1) + vec3(0.0, 0.01, 0.03), 0.0, 1.0), Tint);
    float pl = luma(pr);
    pr = clamp(mix(vec3(pl), pr, 1.0 + 0.22 * Face_Pop) * (1.0 + 0.12 * Face_Pop) - 0.06 * Face_Pop, 0.0, 1.0);
    if (oddRow()) pr *= 1.0 - 0.12 * Scanlines;
    vec4 card = vec4(pr + 0.4 * f.grain, 1.0) * inside;

    vec2 tq = q + hs;
    float m = 0.028 * cw;
    if (header) card = cardHeader(card, tq, cw, ch, m, px, i, inside);

    float edgeCov = 1.0 - smoothstep(0.5 * lw, 0.5 * lw + px, abs(sd));
    vec2 cd = hs - abs(q);
    float corner = (min(cd.x, cd.y) <= 2.2 * lw && max(cd.x, cd.y) <= 0.075 * cw && min(cd.x, cd.y) >= -0.6 * lw) ? 1.0 : 0.0;
    card = over(layerPM(mix(cy, vec3(0.75, 0.97, 1.0), 0.5 * corner), max(0.85 * edgeCov, corner)), card);
    res = over(card * fa, res);
  }
  return res;
}
#endif
