// Face shader: declarations, tables and helpers shared by every style.
// The parameters (Style, Palette, Tint, ...) are declared by the shader builder, the
// library (toP, srcPM, over, safePM, hash32, ...) by the framework's common text.

#define MAXF 24

uniform sampler2D labelTex;
uniform vec4 labelUV[MAXF];  // u0, v0, u1, v1 of each face's label in labelTex
#ifndef fontLabels  // a specialised program has it as a constant
uniform float fontLabels;  // 1 when the label atlas is in use
#endif

uniform vec4 faceBox[MAXF];   // enlarged box in frame coordinates: x0, y0, x1, y1
uniform vec4 faceInfo[MAXF];  // alpha, id, confidence 0..1, age seconds
uniform vec4 faceEyes[MAXF];  // eye 1 (xy) and eye 2 (zw)
uniform vec4 faceNM[MAXF];    // nose (xy) and mouth centre (zw)
#ifndef faceCount  // a program for the frame without faces has it as the constant 0
uniform int faceCount;
#endif
// The program for a frame without faces: the compiler keeps a per-face loop that can run no
// times, and the renderer runs such a body once for every block of pixels, so styles leave out
// their per-face code where NO_FACES is defined.
#ifdef faceCount
#if faceCount == 0
#define NO_FACES
#endif
#endif
uniform vec2 cardOff[MAXF];  // where each card was moved so cards do not overlap (P units)

// Four colours per palette: tint dark, tint light, accent, label text.
const int SP[16] = int[16](0x080606, 0xd8cccc, 0xff1a1a, 0x140000,   // Surveillance Red
                           0x001405, 0x6aff8a, 0x19ff4a, 0x001405,   // Terminal Green
                           0x00101a, 0x7fe8ff, 0x00d0ff, 0x00101a,   // Cyan HUD
                           0x0a0a0a, 0xf0f0f0, 0xffffff, 0x0a0a0a);  // Mono

// Hexadecimal digits 0-F as 5x5 bitmaps: top row in bits 24..20, leftmost pixel highest.
const int HEXG[16] = int[16](15324974, 4591758, 31504927, 31496254, 19496002, 33060926, 15235630, 32540804,
                             15252014, 15252526, 15269425, 32045630, 16269839, 32032318, 33061407, 33061392);

vec3 sp(int p, int i) { return hex(SP[clamp(p, 0, 3) * 4 + clamp(i, 0, 3)]); }

// Ink of digit g in a cell running 0..1 (y up): 6 columns by 7 rows, ink only in
// columns 0-4 and rows 1-5, which leaves the spacing between digits and lines.
float glyph(vec2 lp, int g) {
  if (lp.x < 0.0 || lp.y < 0.0 || lp.x >= 1.0 || lp.y >= 1.0) return 0.0;
  int c = int(floor(lp.x * 6.0));
  int r = int(floor(lp.y * 7.0));
  if (c > 4 || r < 1 || r > 5) return 0.0;
  int bit = 24 - (5 * (5 - r) + c);
  return float((HEXG[clamp(g, 0, 15)] >> bit) & 1);
}

#ifndef FX_PRE

// What the prologue of main computes once per pixel for every style.
struct FacePixel {
  vec2 uv;      // frame coordinate
  vec2 P;       // P units
  float px;     // one output pixel in P units
  int pal;      // palette row
  vec4 s;       // premultiplied source
  vec3 rgb;     // straight source colour
  float L;      // its luma
  float grain;  // per-pixel, per-frame noise
  bool crowd;   // Crowd Color variant of the Surveillance path
};

float faceAlpha(int i) { return faceInfo[i].x; }
float faceId(int i) { return faceInfo[i].y; }
vec2 faceLo(int i) { return toP(faceBox[i].xy); }
vec2 faceHi(int i) { return toP(faceBox[i].zw); }
vec2 faceEye1(int i) { return toP(faceEyes[i].xy); }
vec2 faceEye2(int i) { return toP(faceEyes[i].zw); }
vec2 faceNose(int i) { return toP(faceNM[i].xy); }
vec2 faceMouth(int i) { return toP(faceNM[i].zw); }

// The eyes' frame: ed the eye distance (at least 0.001), ax along the eyes, ay across
// them pointing from the mouth towards the eyes.
void eyeAxes(int i, out float ed, out vec2 ax, out vec2 ay) {
  vec2 e1 = faceEye1(i);
  vec2 e2 = faceEye2(i);
  ed = max(length(e2 - e1), 0.001);
  ax = (e2 - e1) / ed;
  ay = vec2(-ax.y, ax.x);
  if (dot(ay, e1 - faceMouth(i)) < 0.0) ay = -ay;
}

// A flat colour with coverage, as a premultiplied layer.
vec4 layerPM(vec3 col, float cov) { return vec4(col * cov, cov); }

// Outline of width w centred on the edge of the rectangle (centre c, half size h).
float boxLine(vec2 P, vec2 c, vec2 h, float w) {
  float d = max(abs(P.x - c.x) - h.x, abs(P.y - c.y) - h.y);
  return 1.0 - smoothstep(0.0, w, abs(d));
}

float segmentLine(vec2 P, vec2 a, vec2 b, float w) {
  vec2 pa = P - a;
  vec2 ba = b - a;
  float t = clamp(dot(pa, ba) / max(dot(ba, ba), 1e-8), 0.0, 1.0);
  return 1.0 - smoothstep(0.0, w, length(pa - ba * t));
}

// Digit k (0 = highest) of a track's 16-bit face code, the same code the label text shows.
int faceCodeDigit(float id, int k) {
  uint code = (uint(max(id, 0.0) + 0.5) * 40503u + 7919u) & 0xFFFFu;
  return int((code >> uint(12 - 4 * k)) & 15u);
}

int confidencePercent(float score) { return int(clamp(score, 0.0, 0.99) * 100.0); }

// Cells of a "IDID CC" tag: four code digits, a blank, two confidence digits; -1 is blank.
int codeTagDigit(int cell, float id, float score) {
  if (cell >= 0 && cell <= 3) return faceCodeDigit(id, cell);
  if (cell == 5) return confidencePercent(score) / 10;
  if (cell == 6) return confidencePercent(score) % 10;
  return -1;
}

float codeTagInk(vec2 cellPos, float id, float score) {
  int digit = codeTagDigit(int(floor(cellPos.x)), id, score);
  return digit < 0 ? 0.0 : glyph(vec2(fract(cellPos.x), cellPos.y), digit);
}

// Label width over height in the atlas (1024 texels wide, 1152 tall).
float labelAspect(vec4 luv) { return (luv.z - luv.x) * 1024.0 / max((luv.w - luv.y) * 1152.0, 1.0); }

// Atlas coverage at tt (0..1 over the label, y up); zero outside.
float labelInk(vec4 luv, vec2 tt) {
  if (tt.x < 0.0 || tt.y < 0.0 || tt.x > 1.0 || tt.y > 1.0) return 0.0;
  return textureLod(labelTex, vec2(mix(luv.x, luv.z, tt.x), mix(luv.w, luv.y, tt.y)), 0.0).r;
}

bool oddRow() { return fract(gl_FragCoord.y * 0.5) >= 0.5; }

// Whether the logo that brandLogoBeside puts before text at textOrg (height h) can cover P, give
// or take slack; one percent of its height more absorbs rounding.
bool brandLogoBesideReaches(vec2 P, vec2 textOrg, float h, vec2 slack) {
  if (!brandWithText()) return false;
  float lh = h * 1.25 * brandLogoPos.z;
  vec2 org = vec2(textOrg.x - brandLogoGap(h), textOrg.y + (h - lh) * 0.5) + brandLogoPos.xy * h * 3.0;
  vec2 size = vec2(lh * brandLogoAsp(), lh);
  vec2 d = abs(P - (org + 0.5 * size)) - 0.5 * abs(size) - slack;
  return max(d.x, d.y) < 0.01 * abs(lh);
}

// Sets of faces (or of a face's parts) as bit masks. The renderer runs both sides of a branch for
// a block of pixels, so skipping a face with `continue` saves nothing; a loop over the set bits
// runs only as often as the busiest pixel of the block needs. `withBit` is where every such set is
// filled, so a caller that visits everything differs from the culled picture in one place only.
uint withBit(uint set, int bit, bool reaches) { return reaches ? set | (1u << uint(bit)) : set; }

// Takes the lowest bit off the set and returns its index.
int takeBit(inout uint set) {
  int bit = findLSB(set);
  set &= set - 1u;
  return bit;
}

// The faces no pixel of this draw's tiles can reach (the effect works them out per tile on the
// CPU); 0 when a draw covers the whole target.
uniform uint tileSkip;

// The faces a pixel tests with its style's reach test: every face, less those of tileSkip.
uint faceCandidates() { return ((1u << uint(clamp(faceCount, 0, MAXF))) - 1u) & ~tileSkip; }

#endif
