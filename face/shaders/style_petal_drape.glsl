#ifndef FX_PRE
// Petal Drape (style 9): a dense band of small white blossoms wrapped around the head
// across the eyes, in three layers of cells, with the odd open five-petal blossom.

// Half-height of the band at x along it, narrowing towards the ends.
float drapeProfile(float x, float hw, float hh) { return hh * (1.0 - 0.35 * smoothstep(0.4, 1.0, abs(x) / hw)); }

// Whether a point of the band (lpw, in the band's wrapped frame) lies beyond every blossom: cells
// draw only when their centre is within 1.35 of the band's half size (inBand is 0 beyond), and a
// blossom reaches at most one cell of the largest layer (1.3 cs) and the sway (0.01 ed) past its
// centre. Taken on the wrapped position, so skipping these points cannot change the picture.
bool drapeBeyondReach(vec2 lpw, float hw, float hh, float cs, float ed) {
  float reach = 1.3 * abs(cs) + 0.01 * abs(ed);
  return abs(lpw.x) > 1.35 * abs(hw) + reach || abs(lpw.y) > 1.35 * max(hh, 1e-4) + reach;
}

// One blossom cell of layer n, put beneath acc. cid is the cell, q the band coordinate.
vec4 drapeBlossom(vec4 acc, vec2 q, vec2 cid, int n, float sc, float cs, float hw, float hh, float fid) {
  float fn = float(n);
  vec3 h = hash32(cid + 19.0 * fn + fid);
  vec2 c = (cid + 0.2 + 0.6 * h.xy) * sc;
  float inBand = 1.0 - smoothstep(0.55, 1.35, length(vec2(c.x / hw, c.y / max(drapeProfile(c.x, hw, hh), 1e-4))));
  float clump = smoothstep(0.3, 0.7, vnoise(c / (3.0 * cs) + fid));
  // At or above the threshold, so that Density 0 also drops the cell whose hash is exactly 0.
  if (h.z >= Density * inBand * (0.35 + 0.65 * clump)) return acc;

  float rad = sc * (0.4 + 0.4 * h.x) * (0.75 + 0.5 * inBand);
  vec2 fq = rot2(-(6.28 * h.y + 0.2 * time * (h.x - 0.5))) * ((q - c) / rad);
  float r = length(fq);
  float theta = atan(fq.y, fq.x);
  float open = fract(13.0 * h.x) >= 0.82 ? 1.0 : 0.0;
  float pet = 0.5 + 0.5 * cos(5.0 * theta);
  float edgeR = mix(0.95, 0.72 + 0.28 * pow(pet, 0.6), open);
  float soft = 0.1 + 0.25 * (1.0 - fn * 0.5);
  float fl = 1.0 - smoothstep(edgeR - soft, edgeR, r);
  if (fl <= 0.0) return acc;

  // Shaded as a small sphere lit from above; open blossoms get a cream centre.
  vec3 nrm = vec3(fq, sqrt(max(1.0 - r * r, 0.0)));
  float lit = 0.8 + 0.22 * nrm.z + 0.18 * nrm.y;
  float specular = pow(max(dot(nrm, normalize(vec3(-0.3, 0.6, 0.75))), 0.0), 22.0);
  float dk = fn * 0.5;
  vec3 col = vec3(1.0) * clamp(1.12 * lit, 0.0, 1.0) * (0.86 + 0.14 * dk) + 0.4 * dk * specular;
  col = mix(col, vec3(0.95, 0.9, 0.75), open * (1.0 - smoothstep(0.08, 0.2, r)));
  acc = over(acc, vec4(clamp(col, 0.0, 1.0), 1.0) * fl);
  acc.rgb *= 1.0 - 0.14 * (1.0 - smoothstep(0.8, 1.4, r)) * (1.0 - fl);
  return acc;
}

// A face's band: where the pixel lies in its wrapped frame and the band's sizes.
struct DrapeBand {
  float fa, fid, ed, hw, hh, cs;
  vec2 lp;
};

// The band of face i at P; false when the face is faint or P lies beyond every blossom.
bool drapeBand(int i, vec2 P, out DrapeBand b) {
  b.fa = faceAlpha(i);
  b.fid = faceId(i);
  vec2 ax, ay;
  eyeAxes(i, b.ed, ax, ay);
  vec2 ec = (faceEye1(i) + faceEye2(i)) * 0.5 + 0.08 * b.ed * ay;
  b.lp = vec2(dot(P - ec, ax), dot(P - ec, ay));
  b.hw = b.ed * Drape_Width;
  b.hh = b.ed * Drape_Height;
  b.cs = 0.09 * b.ed * Bloom_Size;
  b.lp.y += b.lp.x * b.lp.x / max(b.hw, 1e-4) * 0.6 + 0.12 * b.lp.x;  // the band curves and tilts a little
  return !(b.fa < 0.05) && !drapeBeyondReach(b.lp, b.hw, b.hh, b.cs, b.ed);
}

// Layer n's cell size and the pixel's position in it (the layer sways a little).
void drapeLayer(DrapeBand b, int n, out float sc, out vec2 q) {
  sc = b.cs * (n == 0 ? 1.3 : (n == 1 ? 1.0 : 0.7));
  q = b.lp + vec2(sin(0.8 * time + float(n)) * 0.01 * b.ed, 0.0);
}

// Cell k of the 3 x 3 cells around q.
vec2 drapeCellAround(vec2 q, float sc, int k) { return floor(q / sc) + vec2(float(k % 3 - 1), float(k / 3 - 1)); }

// Whether the blossom of a cell can cover q. A blossom's radius is at most 1.25 (0.4 + 0.4 h.x) sc
// and its petals stay within it (edgeR <= 1); one percent more absorbs rounding, and a cell whose
// numbers are not finite (or whose size is not positive) is kept so it is drawn exactly as before.
bool drapeBlossomReaches(vec2 q, vec2 cid, int n, float sc, float fid) {
  vec3 h = hash32(cid + 19.0 * float(n) + fid);
  vec2 c = (cid + 0.2 + 0.6 * h.xy) * sc;
  return !(sc > 0.0 && length(q - c) >= 1.01 * 1.25 * sc * (0.4 + 0.4 * h.x));
}

vec4 stylePetalDrape(FacePixel f) {
  vec2 P = f.P;
  vec4 res = vec4(f.rgb * f.s.a, f.s.a);
#ifdef NO_FACES
  return res;
#endif
  DrapeBand b;

  uint faces = 0u;
  for (uint candidates = faceCandidates(); candidates != 0u;) {
    int i = takeBit(candidates);
    faces = withBit(faces, i, drapeBand(i, P, b));
  }
  while (faces != 0u) {
    drapeBand(takeBit(faces), P, b);
    // Three layers of 3 x 3 cells, bit 9 n + k; only the blossoms that can cover the pixel are shaded.
    uint cells = 0u;
    float sc;
    vec2 q;
    for (int n = 0; n < 3; ++n) {
      drapeLayer(b, n, sc, q);
      for (int k = 0; k < 9; ++k)
        cells = withBit(cells, 9 * n + k, drapeBlossomReaches(q, drapeCellAround(q, sc, k), n, sc, b.fid));
    }
    vec4 acc = vec4(0.0);
    while (cells != 0u) {
      int bit = takeBit(cells);
      drapeLayer(b, bit / 9, sc, q);
      acc = drapeBlossom(acc, q, drapeCellAround(q, sc, bit % 9), bit / 9, sc, b.cs, b.hw, b.hh, b.fid);
    }
    res = over(acc * b.fa, res);
  }
  return res;
}
#endif
