// The framework's shader library, compiled ahead of every effect's fragment text (main, pre and
// state programs alike). Calls of smoothstep, normalize, sqrt, pow, atan, log2 and log in this
// file are redirected to the safe versions when the program is assembled.
// Colours are premultiplied throughout; p and uv are 0..1 over the visible image, y up.

uniform vec2 maxUV;             // visible part of the input texture
uniform sampler2D maskField;    // r mask, g small blur, b large blur, a luma
uniform vec2 fieldTexel;
uniform float beatClock;        // host bars elapsed
uniform sampler2D motionField;  // r motion history, g raw motion, b luma
uniform sampler2D physField;    // rg body velocity (uv/s), ba spring displacement (uv)
uniform sampler2D stateTex;
uniform vec2 stateTexel;
uniform float stateDt;
uniform int stateIter;
uniform sampler2D echoTex0;
uniform sampler2D echoTex1;
uniform sampler2D echoTex2;
uniform sampler2D echoTex3;
uniform vec4 echoAge;
uniform int echoCount;
uniform sampler2D preTex;
uniform vec2 preTexel;

#define PI 3.14159265359
#define TAU 6.28318530718

// ---- Field access ----

vec2 _clampUV(vec2 p) { return clamp(p, vec2(0.0), vec2(1.0)); }

vec4 motionAt(vec2 p) { return texture(motionField, _clampUV(p)); }
vec2 bodyVel(vec2 p) { return texture(physField, _clampUV(p)).rg; }
vec2 inertiaD(vec2 p) { return texture(physField, _clampUV(p)).ba; }

vec4 echoAt(int i, vec2 p) {
  vec2 q = _clampUV(p);
  if (i == 0) return texture(echoTex0, q);
  if (i == 1) return texture(echoTex1, q);
  if (i == 2) return texture(echoTex2, q);
  return texture(echoTex3, q);
}

// Unfiltered texel under p: per-cell data must not blend with the neighbouring cell.
vec4 _cellOf(sampler2D tex, vec2 p) {
  ivec2 size = textureSize(tex, 0);
  ivec2 cell = clamp(ivec2(floor(_clampUV(p) * vec2(size))), ivec2(0), max(size - 1, ivec2(0)));
  return texelFetch(tex, cell, 0);
}

vec4 stateAt(vec2 p) { return texture(stateTex, _clampUV(p)); }
vec4 stateCell(vec2 p) { return _cellOf(stateTex, p); }
vec4 preAt(vec2 p) { return texture(preTex, _clampUV(p)); }
vec4 preCell(vec2 p) { return _cellOf(preTex, p); }

// ---- Geometry ----

float ASPECT() { return resolution.x / max(resolution.y, 1.0); }
float PX() { return 1.0 / max(resolution.y, 1.0); }
vec2 toP(vec2 uv) { return vec2(uv.x * ASPECT(), uv.y); }
vec2 toUV(vec2 P) { return vec2(P.x / ASPECT(), P.y); }
mat2 rot2(float a) {
  float c = cos(a);
  float s = sin(a);
  return mat2(c, s, -s, c);
}

// ---- Hashes and noise ----

float hash11(float p) {
  p = fract(p * 0.1031);
  p *= p + 33.33;
  p *= p + p;
  return fract(p);
}

float hash21(vec2 p) {
  vec3 q = fract(vec3(p.xyx) * 0.1031);
  q += dot(q, q.yzx + 33.33);
  return fract((q.x + q.y) * q.z);
}

vec2 hash22(vec2 p) {
  vec3 q = fract(vec3(p.xyx) * vec3(0.1031, 0.1030, 0.0973));
  q += dot(q, q.yzx + 33.33);
  return fract(vec2((q.x + q.y) * q.z, (q.x + q.z) * q.y));
}

vec3 hash32(vec2 p) {
  vec3 q = fract(vec3(p.xyx) * vec3(0.1031, 0.1030, 0.0973));
  q += dot(q, q.yxz + 33.33);
  return fract(vec3((q.x + q.y) * q.z, (q.x + q.z) * q.y, (q.y + q.z) * q.x));
}

float vnoise(vec2 p) {
  vec2 i = floor(p);
  vec2 f = fract(p);
  vec2 u = f * f * (3.0 - 2.0 * f);
  float a = hash21(i);
  float b = hash21(i + vec2(1.0, 0.0));
  float c = hash21(i + vec2(0.0, 1.0));
  float d = hash21(i + vec2(1.0, 1.0));
  return mix(mix(a, b, u.x), mix(c, d, u.x), u.y);
}

// 3D simplex noise after Ashima Arts / Stefan Gustavson (MIT licence).
vec3 _m289(vec3 x) { return x - floor(x * (1.0 / 289.0)) * 289.0; }
vec4 _m289(vec4 x) { return x - floor(x * (1.0 / 289.0)) * 289.0; }
vec4 _perm(vec4 x) { return _m289(((x * 34.0) + 1.0) * x); }
vec4 _tis(vec4 r) { return 1.79284291400159 - 0.85373472095314 * r; }

float snoise(vec3 v) {
  const vec2 C = vec2(1.0 / 6.0, 1.0 / 3.0);
  const vec4 D = vec4(0.0, 0.5, 1.0, 2.0);

  // Corner of the simplex cell and the offsets to the other three corners.
  vec3 i = floor(v + dot(v, C.yyy));
  vec3 x0 = v - i + dot(i, C.xxx);
  vec3 g = step(x0.yzx, x0.xyz);
  vec3 l = 1.0 - g;
  vec3 i1 = min(g.xyz, l.zxy);
  vec3 i2 = max(g.xyz, l.zxy);
  vec3 x1 = x0 - i1 + C.xxx;
  vec3 x2 = x0 - i2 + C.yyy;
  vec3 x3 = x0 - D.yyy;

  i = _m289(i);
  vec4 p = _perm(_perm(_perm(i.z + vec4(0.0, i1.z, i2.z, 1.0)) + i.y + vec4(0.0, i1.y, i2.y, 1.0)) + i.x +
                 vec4(0.0, i1.x, i2.x, 1.0));

  // Gradients from a 7 x 7 grid mapped onto an octahedron.
  float n_ = 0.142857142857;
  vec3 ns = n_ * D.wyz - D.xzx;
  vec4 j = p - 49.0 * floor(p * ns.z * ns.z);
  vec4 x_ = floor(j * ns.z);
  vec4 y_ = floor(j - 7.0 * x_);
  vec4 x = x_ * ns.x + ns.yyyy;
  vec4 y = y_ * ns.x + ns.yyyy;
  vec4 h = 1.0 - abs(x) - abs(y);
  vec4 b0 = vec4(x.xy, y.xy);
  vec4 b1 = vec4(x.zw, y.zw);
  vec4 s0 = floor(b0) * 2.0 + 1.0;
  vec4 s1 = floor(b1) * 2.0 + 1.0;
  vec4 sh = -step(h, vec4(0.0));
  vec4 a0 = b0.xzyw + s0.xzyw * sh.xxyy;
  vec4 a1 = b1.xzyw + s1.xzyw * sh.zzww;
  vec3 p0 = vec3(a0.xy, h.x);
  vec3 p1 = vec3(a0.zw, h.y);
  vec3 p2 = vec3(a1.xy, h.z);
  vec3 p3 = vec3(a1.zw, h.w);

  vec4 norm = _tis(vec4(dot(p0, p0), dot(p1, p1), dot(p2, p2), dot(p3, p3)));
  p0 *= norm.x;
  p1 *= norm.y;
  p2 *= norm.z;
  p3 *= norm.w;

  vec4 m = max(0.6 - vec4(dot(x0, x0), dot(x1, x1), dot(x2, x2), dot(x3, x3)), 0.0);
  m = m * m;
  return 42.0 * dot(m * m, vec4(dot(p0, x0), dot(p1, x1), dot(p2, x2), dot(p3, x3)));
}

float fbm2(vec2 p) {
  float sum = 0.0;
  float amp = 0.5;
  for (int k = 0; k < 5; ++k) {
    sum += amp * vnoise(p);
    p = rot2(0.5) * p * 2.03 + 11.7;
    amp *= 0.5;
  }
  return sum / 0.96875;
}

float fbm3(vec3 p) {
  float sum = 0.0;
  float amp = 0.5;
  for (int k = 0; k < 4; ++k) {
    sum += amp * snoise(p);
    p = p * 2.02 + vec3(5.1, 1.7, 9.3);
    amp *= 0.5;
  }
  return 0.5 + 0.5 * sum / 0.9375;
}

// ---- Colour and input ----

float luma(vec3 c) { return dot(c, vec3(0.299, 0.587, 0.114)); }

vec4 srcPM(vec2 p) { return texture(inputTexture, _clampUV(p) * maxUV); }

vec3 srcRGB(vec2 p) {
  vec4 c = srcPM(p);
  return c.a > 1e-4 ? c.rgb / c.a : vec3(0.0);
}

// The person at full resolution; Scope "Full Frame" treats the whole picture as the person.
float maskAt(vec2 p) {
  if (Scope < 0.5) return 1.0;
  int m = int(Mask_Source + 0.5);
  if (m == 1) return smoothstep(Luma_Key - 0.04, Luma_Key + 0.04, luma(srcRGB(p))) * step(1e-4, srcPM(p).a);
  if (m == 2) return 1.0;
  return srcPM(p).a;
}

vec4 field(vec2 p) { return texture(maskField, _clampUV(p)); }

vec2 fieldGrad(vec2 p, int ch) {
  vec2 e = 1.5 * fieldTexel;
  float dx = field(p + vec2(e.x, 0.0))[ch] - field(p - vec2(e.x, 0.0))[ch];
  float dy = field(p + vec2(0.0, e.y))[ch] - field(p - vec2(0.0, e.y))[ch];
  return vec2(dx, dy) / (2.0 * e);
}

vec3 grad4(float t, vec3 a, vec3 b, vec3 c, vec3 d) {
  t = clamp(t, 0.0, 1.0) * 3.0;
  if (t < 1.0) return mix(a, b, t);
  if (t < 2.0) return mix(b, c, t - 1.0);
  return mix(c, d, t - 2.0);
}

vec3 hex(int h) { return vec3(float((h >> 16) & 255), float((h >> 8) & 255), float(h & 255)) / 255.0; }

vec4 outPM(vec3 c, float a) {
  a = clamp(a, 0.0, 1.0);
  return vec4(clamp(c, 0.0, 1.0) * a, a);
}

// The exponent test on the raw bits survives compilers that assume finite arithmetic and
// fold isnan()/isinf() away.
vec4 safePM(vec4 c) {
  bvec4 special = equal(floatBitsToUint(c) & uvec4(0x7f800000u), uvec4(0x7f800000u));
  if (any(special)) return vec4(0.0);
  c = clamp(c, 0.0, 1.0);
  return vec4(min(c.rgb, vec3(c.a)), c.a);
}

vec4 over(vec4 top, vec4 under) { return top + under * (1.0 - top.a); }

// ---- end of the common block ----

vec2 bodyVelP(vec2 p) {
  vec2 v = bodyVel(p) * 1.6;
  return vec2(v.x * ASPECT(), v.y);
}

vec2 inertiaP(vec2 p) {
  vec2 d = inertiaD(p);
  return vec2(d.x * ASPECT(), d.y) * Inertia;
}

// ---- 3D presentation ----

// Slopes of the mask field around uv: the blurred body dome, luma relief inside the person and
// the silhouette edge.
struct _Surface3D {
  vec4 F;
  vec2 gB;
  vec2 gL;
  vec2 gM;
};

_Surface3D _surface3D(vec2 uv) {
  vec2 e = 2.0 * fieldTexel;
  vec4 x1 = field(uv + vec2(e.x, 0.0));
  vec4 x0 = field(uv - vec2(e.x, 0.0));
  vec4 y1 = field(uv + vec2(0.0, e.y));
  vec4 y0 = field(uv - vec2(0.0, e.y));
  _Surface3D s;
  s.F = field(uv);
  s.gB = vec2(0.65 * x1.b + 0.35 * x1.g - 0.65 * x0.b - 0.35 * x0.g,
              0.65 * y1.b + 0.35 * y1.g - 0.65 * y0.b - 0.35 * y0.g);
  s.gL = vec2(x1.a - x0.a, y1.a - y0.a) * step(0.2, s.F.r);
  s.gM = vec2(x1.r - x0.r, y1.r - y0.r);
  return s;
}

// Straight colour in and out; a flat (full-frame) mask leaves the colour as it is.
vec3 vol3D(vec3 col, vec2 uv, float amt) {
  if (amt <= 0.001) return col;
  _Surface3D s = _surface3D(uv);
  vec3 N = normalize(vec3(-(7.0 * s.gB + 1.2 * s.gM + 1.8 * s.gL), 1.0));
  vec3 Ld = normalize(vec3(-0.45, 0.55, 0.7));
  vec3 H = normalize(Ld + vec3(0.0, 0.0, 1.0));
  float flatDiffuse = 0.3 + Ld.z;
  float flatSpecular = pow(H.z, 40.0);
  float diffuse = (0.3 + clamp(dot(N, Ld), 0.0, 1.0)) / flatDiffuse;
  float rim = pow(1.0 - clamp(N.z, 0.0, 1.0), 1.6);
  float specular = max(pow(clamp(dot(N, H), 0.0, 1.0), 40.0) - flatSpecular, 0.0);
  float occlusion = s.F.b <= 0.98 ? 0.45 * smoothstep(0.0, 0.6, s.F.b) + 0.55 : 1.0;
  vec3 lit = col * diffuse * occlusion + (0.6 * col + 0.4) * rim * 0.7 + 0.55 * specular;
  return mix(col, lit, amt * smoothstep(0.02, 0.25, s.F.r + 0.5 * s.F.g));
}

vec4 vol3DPM(vec4 pm, vec2 uv, float amt) {
  vec3 c = pm.a > 1e-4 ? pm.rgb / pm.a : vec3(0.0);
  return vec4(vol3D(c, uv, amt) * pm.a, pm.a);
}

// A glossy tube lying along the contour where the wide-blur mask crosses a fixed level.
vec4 rimTube3(vec2 uv, float width, vec3 c0, vec3 c1, vec3 hi, float gloss, float inset, float lumpy) {
  if (width <= 0.001) return vec4(0.0);
  float hw = 0.05 + 0.14 * width;
  float cb = 0.5 + 0.2 * inset;
  vec2 pp = uv * vec2(resolution.x / resolution.y, 1.0);
  float nz = (fbm2(7.0 * pp + vec2(0.0, 0.1 * time)) - 0.5) * lumpy * 1.2;
  float w = 1.0 - abs(field(uv).b - cb) / hw + nz;
  if (w <= 0.0) return vec4(0.0);
  vec2 e = 1.5 * fieldTexel;
  float wx = abs(field(uv + vec2(e.x, 0.0)).b - cb) - abs(field(uv - vec2(e.x, 0.0)).b - cb);
  float wy = abs(field(uv + vec2(0.0, e.y)).b - cb) - abs(field(uv - vec2(0.0, e.y)).b - cb);
  float profile = sqrt(clamp(w, 0.0, 1.0));
  vec3 N = normalize(vec3(vec2(wx, wy) / hw * 5.0 / max(profile, 0.2) + 0.6 * vec2(nz, nz), 1.0));
  vec3 Ld = normalize(vec3(-0.4, 0.6, 0.7));
  float d = max(dot(N, Ld), 0.0);
  float specular = pow(max(dot(reflect(-Ld, N), vec3(0.0, 0.0, 1.0)), 0.0), 20.0 + 60.0 * gloss);
  float fresnel = (1.0 - N.z) * (1.0 - N.z);
  vec3 colour = mix(c0, c1, d) * (0.45 + 0.7 * d) + hi * specular * (0.4 + gloss) + c1 * fresnel * 0.35;
  float alpha = smoothstep(0.0, 0.15, w);
  return vec4(colour * alpha, alpha);
}

vec4 make3DPM(vec4 fx, vec2 uv, float relief, float edge, float shadow) {
  _Surface3D s = _surface3D(uv);
  vec3 N = normalize(vec3(-(7.5 * s.gB + 2.2 * s.gL) * relief, 1.0));
  vec3 c = fx.a > 1e-4 ? fx.rgb / fx.a : vec3(0.0);
  float peak = max(c.r, max(c.g, c.b));
  vec3 hue = peak > 0.001 ? c / peak : vec3(1.0);

  // The key light swings with the body so reflections slide as on a turning object.
  vec2 v = 1.6 * bodyVel(uv);
  vec3 Lk = normalize(vec3(-0.45 - 0.5 * v.x, 0.62 - 0.5 * v.y, 0.62));
  vec3 Lr = normalize(vec3(0.75, 0.25, -0.35));
  vec3 Lf = normalize(vec3(0.5, -0.3, 0.8));
  vec3 V = vec3(0.0, 0.0, 1.0);

  float key = max(dot(N, Lk), 0.0);
  float fill = max(dot(N, Lf), 0.0);
  float rimWrap = clamp((dot(N, Lr) + 0.55) / 1.55, 0.0, 1.0);
  float fresnel = pow(1.0 - max(N.z, 0.0), 2.5);
  vec3 Hk = normalize(Lk + V);
  float nh = max(dot(N, Hk), 0.0);
  float coat = pow(nh, 110.0);
  float broad = pow(nh, 14.0);
  float occlusion = mix(0.55, 1.0, smoothstep(0.45, 0.92, s.F.b));

  vec3 lit = c * (vec3(1.0, 0.96, 0.9) * key + vec3(0.75, 0.85, 1.0) * 0.28 * fill + 0.4) * occlusion +
             vec3(1.0, 0.97, 0.92) * (0.95 * coat + 0.18 * broad) +
             mix(vec3(0.65, 0.8, 1.0), hue, 0.65) * fresnel * rimWrap * 0.9;
  lit = 1.0 - exp(-1.7 * lit);
  lit = mix(vec3(luma(lit)), lit, 1.18);
  vec4 body = vec4(mix(c, lit, clamp(1.1 * relief, 0.0, 1.0)) * fx.a, fx.a);

  // The outline tube takes its colour from the effect, or from the picture just inside the edge.
  vec2 g = fieldGrad(uv, 2);
  vec2 inward = length(g) > 0.001 ? normalize(g) * 0.015 : vec2(0.0);
  vec4 inside = srcPM(uv + inward);
  vec3 tint = fx.a > 0.25 ? c : (inside.a > 0.001 ? inside.rgb / inside.a : vec3(0.6));
  vec4 tube = rimTube3(uv, edge, 0.3 * tint, 1.15 * tint + 0.05, vec3(1.0), 0.9, 0.35, 0.55);
  vec4 res = over(tube, body);

  // A soft drop shadow down and to the right plus a tight contact shadow, only around the figure.
  float sh = 0.55 * smoothstep(0.05, 0.55, field(vec2(uv.x - 0.02, uv.y + 0.032)).b) +
             0.35 * smoothstep(0.3, 0.6, field(vec2(uv.x - 0.004, uv.y + 0.006)).b);
  return over(res, vec4(0.0, 0.0, 0.0, clamp(sh * shadow, 0.0, 0.9) * (1.0 - res.a)));
}

// Premultiplied hud over a straight colour with coverage alpha, in place.
void hudOver(inout vec3 col, inout float alpha, vec4 hud) {
  float na = hud.a + alpha * (1.0 - hud.a);
  if (na > 1e-4) col = (hud.rgb + col * alpha * (1.0 - hud.a)) / na;
  alpha = na;
}

// ---- Brand overlay ----
// Every uniform reads 0 until the brand update sets it, and then every function draws nothing.

uniform sampler2D brandTex;  // text atlas, one line per row, coverage in r
uniform vec4 brandRow[16];   // right edge u, row top v, row bottom v, width in line heights
uniform int brandLines;
uniform sampler2D brandLogo;  // premultiplied, mipmapped
uniform vec4 brandLogoInfo;   // loaded, width / height, placement, opacity
uniform vec4 brandLogoPos;    // offset x, offset y, size, height in texels

bool _brandLine(int k) { return k >= 0 && k < min(brandLines, 16); }

float brandW(int k) { return _brandLine(k) ? brandRow[k].w : 0.0; }

// Explicit level 0: callers sample inside per-pixel branches, where derivatives are undefined.
float brandInk(int k, vec2 q) {
  if (!_brandLine(k)) return 0.0;
  vec4 row = brandRow[k];
  if (q.x < 0.0 || q.x > row.w || q.y < 0.0 || q.y > 1.0) return 0.0;
  vec2 t = vec2(q.x / max(row.w, 1e-4) * row.x, mix(row.z, row.y, q.y));
  return textureLod(brandTex, _clampUV(t), 0.0).r;
}

float brandText(int k, vec2 P, vec2 org, float h) { return brandInk(k, (P - org) / h); }
float brandL(int k, vec2 P, vec2 org, float h) { return brandText(k, P, org, h); }
float brandR(int k, vec2 P, vec2 org, float h) { return brandText(k, P, org - vec2(brandW(k) * h, 0.0), h); }
float brandC(int k, vec2 P, vec2 org, float h) { return brandText(k, P, org - vec2(brandW(k) * h * 0.5, 0.0), h); }

float brandLB(int k, vec2 P, vec2 org, float h, float b) {
  float ink = brandL(k, P, org, h);
  return b > 0.0 ? max(ink, brandL(k, P, org - vec2(b * 0.075 * h, 0.0), h)) : ink;
}
float brandRB(int k, vec2 P, vec2 org, float h, float b) {
  float ink = brandR(k, P, org, h);
  return b > 0.0 ? max(ink, brandR(k, P, org + vec2(b * 0.075 * h, 0.0), h)) : ink;
}

#ifdef FX_NO_BRAND_LOGO
bool brandHasLogo() { return false; }  // a program made for frames without a logo
#else
bool brandHasLogo() { return brandLogoInfo.x > 0.5; }
#endif
bool brandWithText() { return brandHasLogo() && int(brandLogoInfo.z + 0.5) == 1; }
float brandLogoAsp() { return max(brandLogoInfo.y, 0.05); }

vec4 brandLogoPML(vec2 q, float lod) {
  if (!brandHasLogo() || q.x < 0.0 || q.x > 1.0 || q.y < 0.0 || q.y > 1.0) return vec4(0.0);
  return textureLod(brandLogo, _clampUV(vec2(q.x, 1.0 - q.y)), lod) * brandLogoInfo.w;
}

float brandLogoLod(float h) { return max(0.0, log2(max(brandLogoPos.w, 1.0) / max(h * resolution.y, 1.0))); }
vec4 brandLogoPM(vec2 q) { return brandLogoPML(q, 0.0); }

vec4 brandLogoAt(vec2 P, vec2 org, float h) {
  return brandLogoPML((P - org) / vec2(h * brandLogoAsp(), h), brandLogoLod(h));
}

float brandLogoGap(float h) { return brandWithText() ? h * 1.25 * brandLogoPos.z * brandLogoAsp() + h * 0.35 : 0.0; }

vec4 brandLogoBeside(vec2 P, vec2 textOrg, float h) {
  if (!brandWithText()) return vec4(0.0);
  float lh = h * 1.25 * brandLogoPos.z;
  vec2 org = vec2(textOrg.x - brandLogoGap(h), textOrg.y + (h - lh) * 0.5) + brandLogoPos.xy * h * 3.0;
  return brandLogoAt(P, org, lh);
}

vec4 brandLogoAfter(vec2 P, vec2 textOrg, float h, float textW) {
  if (!brandWithText()) return vec4(0.0);
  float lh = h * 1.25 * brandLogoPos.z;
  vec2 org = vec2(textOrg.x + textW + h * 0.35, textOrg.y + (h - lh) * 0.5) + brandLogoPos.xy * h * 3.0;
  return brandLogoAt(P, org, lh);
}

// The logo anchored to a corner or the centre of the finished picture.
vec4 brandScreen(vec4 c, vec2 uv) {
  int place = int(brandLogoInfo.z + 0.5);
  if (!brandHasLogo() || place < 2) return c;
  float A = ASPECT();
  float h = 0.16 * brandLogoPos.z;
  float w = h * brandLogoAsp();
  if (w > 0.92 * A) {
    h = h * 0.92 * A / w;
    w = 0.92 * A;
  }
  const float m = 0.045;
  vec2 corner;
  if (place == 2)
    corner = vec2(m, 1.0 - m - h);
  else if (place == 3)
    corner = vec2(A - m - w, 1.0 - m - h);
  else if (place == 4)
    corner = vec2(m, m);
  else if (place == 5)
    corner = vec2(A - m - w, m);
  else
    corner = vec2((A - w) * 0.5, (1.0 - h) * 0.5);
  corner += vec2(brandLogoPos.x * A, brandLogoPos.y);
  vec4 l = brandLogoAt(toP(uv), corner, h);
  return l + c * (1.0 - l.a);
}
