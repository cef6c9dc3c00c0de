// The Eye Clone pre pass target, 24 rows (one per face) of: 40 clone texels (clone centre in
// P units, clone scale, eye selector), then one texel per cell of a 16 x 9 grid over the frame
// with the face's clones that can reach the cell (and, in rows 0 and 1, the faces that can draw
// into the cell at all), then one texel with the resolution the grid was made for. Re-drawn
// Clone_Rate times a second.
#define CLONE_COLUMNS 40
#define CLONE_GRID_X 16
#define CLONE_GRID_Y 9
#define CLONE_CELLS (CLONE_GRID_X * CLONE_GRID_Y)
#define CLONE_PRE_WIDTH (CLONE_COLUMNS + CLONE_CELLS + 1)
#define CLONE_BITS 14  // clone bits per channel: the pre pass keeps its values within 65000

vec4 cloneEntry(float k, float i) {
  vec3 h = hash32(vec2(k + 50.0 * i, floor(time * Clone_Rate) * 0.37));
  return vec4((0.08 + 0.84 * h.x) * ASPECT(), 0.08 + 0.84 * h.y, 1.2 + 1.6 * h.z, h.z);
}

// Grid cell of a point in P units; points off the frame belong to the nearest cell. Monotonic in
// both coordinates, so a box's cells lie between the cells of its corners.
ivec2 cloneCell(vec2 P) {
  ivec2 cell = ivec2(floor(vec2(P.x / ASPECT(), P.y) * vec2(CLONE_GRID_X, CLONE_GRID_Y)));
  return clamp(cell, ivec2(0), ivec2(CLONE_GRID_X - 1, CLONE_GRID_Y - 1));
}

// True when the box (centre, half size) reaches grid cell c.
bool cloneBoxInCell(ivec2 c, vec2 centre, vec2 extent) {
  return all(greaterThanEqual(c, cloneCell(centre - extent))) && all(lessThanEqual(c, cloneCell(centre + extent)));
}

// Which clones of face i can draw into grid cell `cell`: bit k % 14 of channel k / 14 for clone k;
// the fourth channel is 1 when the face's eye boxes or clones reach the cell at all. A clone
// reaches at most its box grown by the outline and its number tag, an eye box its box grown by
// the outline (as Eye Clone tests them); both here grown by two more pixels so rounding never
// drops one.
vec4 cloneGridCell(int cell, int i) {
  if (i >= faceCount || faceInfo[i].x < 0.05) return vec4(0.0);
  ivec2 c = ivec2(cell % CLONE_GRID_X, cell / CLONE_GRID_X);
  vec2 e1 = toP(faceEyes[i].xy);
  vec2 e2 = toP(faceEyes[i].zw);
  vec2 ch = vec2(0.42, 0.26) * max(length(e2 - e1), 0.01);
  float px = PX();
  float lw = max(Line_Width, 0.5) * px;
  vec2 tagInset = vec2(16.0, 11.0) * px * Label_Size;
  int n = min(int(Clones + 0.5), CLONE_COLUMNS);
  vec3 bits = vec3(0.0);
  for (int k = 0; k < n; ++k) {
    vec4 t = cloneEntry(float(k), float(i));
    if (cloneBoxInCell(c, t.xy, max(ch * max(t.z, 1e-3) + lw, tagInset) + 2.0 * px))
      bits[k / CLONE_BITS] += exp2(float(k % CLONE_BITS));
  }
  bool eyes = cloneBoxInCell(c, e1, ch + lw + 2.0 * px) || cloneBoxInCell(c, e2, ch + lw + 2.0 * px);
  return vec4(bits, eyes || bits != vec3(0.0) ? 1.0 : 0.0);
}

// The faces that can draw into grid cell `cell`: bit i - 14 * part for faces 14 * part on.
float cloneCellFaces(int cell, int part) {
  float bits = 0.0;
  for (int i = 14 * part; i < min(faceCount, 14 * part + 14); ++i)
    if (cloneGridCell(cell, i).w > 0.5) bits += exp2(float(i - 14 * part));
  return bits;
}

vec4 fxPre(vec2 uv) {
  int x = int(floor(uv.x * float(CLONE_PRE_WIDTH)));
  int i = int(floor(uv.y * 24.0));
  if (x < CLONE_COLUMNS) return cloneEntry(float(x), float(i));
  // Only Eye Clone reads the grid, in the frame the grid is made.
  if (x < CLONE_COLUMNS + CLONE_CELLS) {
    if (int(Style + 0.5) != 2) return vec4(0.0);
    int cell = x - CLONE_COLUMNS;
    return vec4(cloneGridCell(cell, i).xyz, i < 2 ? cloneCellFaces(cell, i) : 0.0);
  }
  return vec4(resolution, 0.0, 0.0);
}

#ifndef FX_PRE
// Eye Clone (style 2): grainy black and white, green boxes on the eyes and up to 40
// magnified, numbered copies of an eye per face, placed by the pre pass table.

vec4 styleEyeClone(FacePixel f) {
  vec2 P = f.P;
  float grey = clamp((f.L - 0.5) * 1.2 + 0.5 + 1.5 * f.grain, 0.0, 1.0);
  vec4 res = vec4(vec3(grey) * f.s.a, f.s.a);
#ifdef NO_FACES
  return res;
#endif
  const vec3 gc = vec3(0.25, 1.0, 0.35);
  float lw = max(Line_Width, 0.5) * f.px;
  int n = int(Clones + 0.5);
  vec2 tagCell = vec2(7.0, 10.0) * f.px * Label_Size;
  vec2 tagInset = vec2(16.0, 11.0) * f.px * Label_Size;
  // The pre pass sorted each face's clones into a coarse grid: a pixel visits only those that can
  // reach its cell. A grid made for another resolution is not used.
  bool grid = texelFetch(preTex, ivec2(CLONE_COLUMNS + CLONE_CELLS, 0), 0).xy == resolution;
  ivec2 cell = cloneCell(P);
  int cellColumn = CLONE_COLUMNS + cell.y * CLONE_GRID_X + cell.x;
  int last = min(n, CLONE_COLUMNS);

  // Faces that cannot reach the cell would only add nothing.
  uint faces = grid ? uint(texelFetch(preTex, ivec2(cellColumn, 0), 0).w) |
                          (uint(texelFetch(preTex, ivec2(cellColumn, 1), 0).w) << 14)
                    : 0xFFFFFFu;
  while (faces != 0u) {
    int i = findLSB(faces);
    faces &= faces - 1u;
    if (i >= faceCount) break;
    float fa = faceAlpha(i);
    if (fa < 0.05) continue;
    vec2 e1 = faceEye1(i);
    vec2 e2 = faceEye2(i);
    float ed = max(length(e2 - e1), 0.01);
    vec2 ch = vec2(0.42, 0.26) * ed;
    res = over(layerPM(gc, boxLine(P, e1, ch, lw) * fa), res);
    res = over(layerPM(gc, boxLine(P, e2, ch, lw) * fa), res);

    uvec3 bits = grid ? uvec3(texelFetch(preTex, ivec2(cellColumn, i), 0).xyz) : uvec3((1u << CLONE_BITS) - 1u);
    // One loop over the three words, lowest clone first, so a pixel pays for its own clones only.
    while (bits != uvec3(0u)) {
      int w = bits.x != 0u ? 0 : (bits.y != 0u ? 1 : 2);
      int k = w * CLONE_BITS + takeBit(bits[w]);
      if (k >= last) break;  // every later clone is higher still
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
