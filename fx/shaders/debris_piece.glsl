// How one piece looks at one pixel: the shared part of the debris draw programs. A piece is a small
// lit object in a shallow room; its records come as S0..S3 (position and velocity; life, gravity,
// angle and spin; size, phase seed, spawned flag and lifespan; depth, depth velocity, tilt and tilt
// speed). Programs built for one material define DEBRIS_MATERIAL and give the row's values as
// constants, so only that material's code runs.
uniform sampler2D fxTex;
uniform sampler2D atlasTex;
uniform float lastDt;
uniform float aspect;
uniform float ptime;
#ifndef DEBRIS_MATERIAL  // else the material's row is given as constants
uniform float mLife, mStretch, mExpand, mTwinkle, mAdditive, mQuant, mFlutA, mFlutW;
uniform int mShape;
#endif

vec2 uv;  // 0..1 over the output

const vec3 Lk = vec3(-0.4472, 0.6202, 0.6202);  // the key light of the 3D presentation

vec3 unpm(vec4 c, vec3 fallback) { return c.a > 0.001 ? c.rgb / c.a : fallback; }
float satan(float y, float x) { return abs(x) + abs(y) < 1e-20 ? 0.0 : atan(y, x); }

vec4 atlasAt(int i, vec2 tuv) {
  vec2 tile = vec2(float(i % 12), float(i / 12));
  return texture(atlasTex, (tile + tuv) / vec2(12.0, 8.0));
}

// What the lighting reads of the effect's picture around this pixel, the same for every piece.
struct Surroundings {
  vec3 env;          // environment light
  vec3 floorColour;  // the picture at the floor below this pixel
};

// The surroundings from the mean `around` of the picture 0.05 picture heights to each side of this
// pixel and above and below it.
Surroundings roomFrom(vec4 around) {
  vec3 env = unpm(around, vec3(0.0)) * min(around.a + 0.15, 1.0);
  return Surroundings(env, unpm(texture(fxTex, vec2(uv.x, 0.04)), env));
}

Surroundings Around() {
  return roomFrom(0.25 * (texture(fxTex, uv + vec2(0.05 / aspect, 0.0)) + texture(fxTex, uv - vec2(0.05 / aspect, 0.0)) +
                          texture(fxTex, uv + vec2(0.0, 0.05)) + texture(fxTex, uv - vec2(0.0, 0.05))));
}

// Floor shadows, like the pieces' coverage, are left out below this.
const float kLeastShadow = 0.001;

// The floor contact shadow piece i casts at P (0 away from the floor's band, and where it is
// fainter than kLeastShadow).
float floorShadowAt(vec4 S0, vec4 S1, vec4 S3, float sz0Unscaled, vec2 P) {
  float persp = 2.0 / max(2.0 + S3.x, 0.35);
  vec2 mid = vec2(aspect / 2.0, 0.5);
  float cpx = mid.x + (S0.x * aspect - mid.x) * persp;
  float sz0 = sz0Unscaled * persp;
  float h = S0.y - 0.03;
  if (h >= 0.2 || uv.y >= 0.08) return 0.0;
  vec2 s = vec2(P.x - cpx, (P.y - 0.03) * 5.0);
  float shadow =
      exp(-dot(s, s) / max(2.0 * sz0 * sz0, 1e-6)) * exp(-12.0 * max(h, 0.0)) * (S1.x >= 0.001 ? 1.0 : 0.0) * 0.5;
  return shadow > kLeastShadow ? shadow : 0.0;
}

// What the draw derives from piece i's records without looking at a pixel: where it is on the
// screen, its size and blur, its orientation and lighting, and what its shape needs.
struct PieceView {
  int i;
  float life, z, ph, age, endB;
  vec2 cp, vP;         // screen centre and screen velocity (aspect space)
  float speed, sz, ext, blurLen;
  vec2 e;              // direction of travel (the shape's default when it stands still)
  vec2 flutter;        // offset of a fluttering leaf
  float ca, sa, fore;  // orientation: cosine and sine of the angle, foreshortening
  vec3 n;
  float dif, backside;
  float shade;         // colour factor: variety, and far pieces dimmer
  float fade;          // coverage factor: depth of field, fading in life, motion blur
  float nearFloor;
  vec4 shapeA;         // per shape: 1 sides; 3 body colour; 4 lobe centres; 5 and 6 colour, twinkle
  vec4 rimPhase;       // fragments: cosine and sine of ph and of 1.7 ph, the phases of the rim's waves
  float lambda;        // sparks: length of the streak
};

PieceView pieceView(int i, vec4 S0, vec4 S1, vec4 S2, vec4 S3) {
  PieceView v;
  v.i = i;
  v.life = S1.x;
  v.z = S3.x;

  // Perspective: nearer is bigger.
  vec2 mid = vec2(aspect / 2.0, 0.5);
  float persp = 2.0 / max(2.0 + v.z, 0.35);
  v.cp = mid + (vec2(S0.x * aspect, S0.y) - mid) * persp;
  v.vP = vec2(S0.z * aspect, S0.w) * persp;
  v.speed = length(v.vP);
  float sz0 = S2.x * persp;
  v.ext = sz0 * (1.0 + mStretch * v.speed * 8.0) * (1.0 + mExpand) * 1.7 + 0.2 * mFlutA + v.speed * lastDt * 1.5;

  v.age = (1.0 - v.life) * mLife;
  v.ph = S2.y;
  v.endB = 1.0 - smoothstep(0.0, 0.5, v.life);  // the last half of life melts into a blur
  v.sz = sz0 * (1.0 + mExpand * (1.0 - v.life)) * (1.0 + 0.35 * v.endB);
  v.flutter = vec2(mFlutA / max(mFlutW, 0.001) * sin(mFlutW * v.age + v.ph), 0.0) * persp;
  v.blurLen = v.speed * lastDt * 0.5 / max(v.sz, 1e-4);
  v.e = v.speed > 1e-4 ? v.vP / v.speed : vec2(0.0, mShape == 6 ? 1.0 : -1.0);

  float angle = S1.z + (mFlutW > 0.0 ? 0.7 * sin(mFlutW * v.age + 1.3 * v.ph) : 0.0);
  float tilt = S3.z + (mFlutW > 0.0 ? 0.9 * sin(0.7 * mFlutW * v.age + v.ph) : 0.0);
  float ct = cos(tilt);
  v.fore = max(abs(ct), mShape == 2 ? 0.38 : 0.2);  // edge-on pieces are foreshortened
  v.ca = cos(angle);
  v.sa = sin(angle);
  v.n = normalize(vec3(v.ca * sin(tilt), v.sa * sin(tilt), ct));
  v.dif = abs(dot(v.n, Lk));
  v.backside = ct < 0.0 ? 0.62 : 1.0;

  v.shade = (0.72 + 0.56 * fract(3.17 * v.ph)) * (v.z > 0.0 ? 1.0 - clamp(0.18 * v.z, 0.0, 0.45) : 1.0);
  float dof = clamp(0.35 * abs(v.z), 0.0, 0.6);
  v.fade = (1.0 - 0.35 * dof) * (smoothstep(0.0, 0.3, v.life) / (1.0 + 0.3 * v.blurLen));
  v.nearFloor = exp(-10.0 * max(S0.y - 0.03, 0.0));

  v.shapeA = vec4(0.0);
  v.rimPhase = vec4(cos(v.ph), sin(v.ph), cos(1.7 * v.ph), sin(1.7 * v.ph));
  v.lambda = 1.0;
  if (mShape == 1) {
    v.shapeA.x = 3.0 + floor(fract(0.37 * v.ph) * 3.0);
  } else if (mShape == 3) {
    v.shapeA.rgb = unpm(atlasAt(i, vec2(0.5)), vec3(0.6));
  } else if (mShape == 4) {
    float roll = v.age * (0.6 + 0.4 * fract(v.ph));
    v.shapeA = vec4(0.45 * vec2(cos(v.ph + roll), sin(v.ph + roll)),
                    0.4 * vec2(cos(1.7 * v.ph - roll), sin(1.7 * v.ph - roll)));
  } else if (mShape == 5) {
    float tw = 0.55 + 0.45 * sin(ptime * (14.0 + 10.0 * fract(v.ph)) + 5.0 * v.ph);
    v.shapeA = vec4(mix(unpm(atlasAt(i, vec2(0.5)), vec3(1.0)), vec3(1.0), 0.35) * 1.6, mix(1.0, tw, mTwinkle));
  } else if (mShape == 6) {
    // White, then orange, then red as it cools.
    v.lambda = 1.0 + mStretch * v.speed * 14.0 + v.blurLen;
    float kappa = smoothstep(0.0, 1.0, v.age / max(mLife, 0.001));
    vec3 hot = 1.8 * mix(unpm(atlasAt(i, vec2(0.5)), vec3(1.0, 0.7, 0.3)), vec3(1.0, 0.95, 0.8), 0.4);
    v.shapeA = vec4(mix(hot, vec3(1.0, 0.35, 0.08), 0.6 * kappa), mix(1.0, 0.7 + 0.3 * sin(30.0 * ptime + 7.0 * v.ph), mTwinkle));
  } else if (mShape == 7) {
    v.shapeA.rgb = unpm(atlasAt(i, vec2(0.5)), vec3(0.7)) * (0.8 + 0.4 * h21(vec2(float(i), 3.0)));
  } else if (mShape >= 8) {
    v.shapeA.x = h21(vec2(float(i), floor(15.0 * ptime))) < 0.18 ? 1.0 : 0.0;  // flickered off
  }
  return v;
}

// A fragment's rim radius 0.72 + 0.14 sin(3 theta + ph) + 0.08 sin(5 theta + 1.7 ph) at lf, of length
// r, theta its angle (0 at the centre, as satan gives): the waves by the angle-sum rules from the
// angle's cosine and sine and the piece's phases, with no arctangent and no sine per pixel. Where
// r is too small to divide by, the rim is far outside and its radius does not matter.
float rimRadius(PieceView v, vec2 lf, float r) {
  vec2 z1 = r > 1e-18 ? lf / r : vec2(1.0, 0.0);  // cos theta, sin theta
  vec2 z2 = vec2(z1.x * z1.x - z1.y * z1.y, 2.0 * z1.x * z1.y);
  vec2 z3 = vec2(z2.x * z1.x - z2.y * z1.y, z2.x * z1.y + z2.y * z1.x);
  vec2 z5 = vec2(z3.x * z2.x - z3.y * z2.y, z3.x * z2.y + z3.y * z2.x);
  return 0.72 + 0.14 * (z3.y * v.rimPhase.x + z3.x * v.rimPhase.y) +
         0.08 * (z5.y * v.rimPhase.z + z5.x * v.rimPhase.w);
}

// The piece at P: false when it shows nothing there; else its colour c (premultiplied, before its
// coverage), its coverage m and how much of it glows.
bool pieceAt(PieceView v, vec2 P, Surroundings room, out vec4 c, out float m, out float emissive) {
  c = vec4(0.0);
  m = 0.0;
  emissive = 0.0;
  vec2 d0 = P - v.cp;
  if (length(d0) > v.ext || v.life <= 0.0) return false;
  vec2 d = d0 - v.flutter;

  // One frame of shutter squeezes the piece along its travel.
  if (mShape != 3 && mShape != 6 && v.speed > 1e-4) d -= v.e * dot(d, v.e) * (1.0 - 1.0 / (1.0 + v.blurLen));
  if (mQuant > 0.5) {
    float q = max(v.sz, 0.004);
    d = P - (floor(v.cp / q) + 0.5) * q;
  }
  vec2 l = vec2(v.ca * d.x + v.sa * d.y, -v.sa * d.x + v.ca * d.y) / v.sz;
  vec2 lf = vec2(l.x / v.fore, l.y);
  vec3 n = v.n;
  float dif = v.dif, backside = v.backside;
  vec3 env = room.env;
  float ph = v.ph;
  int i = v.i;

  vec2 tuv = clamp(lf * 0.5 + 0.5, 0.02, 0.98);
  float thickness = 0.0;
  float r = length(lf);
  if (mShape == 0) {
#ifdef DEBRIS_ANGLE_SUMS
    float rho = rimRadius(v, lf, r);
#else
    float theta = satan(lf.y, lf.x);
    float rho = 0.72 + 0.14 * sin(3.0 * theta + ph) + 0.08 * sin(5.0 * theta + 1.7 * ph);
#endif
    m = 1.0 - smoothstep(rho - 0.06, rho, r);
    thickness = smoothstep(rho - 0.12 - 0.25 * (1.0 - v.fore), rho - 0.04, r) * 0.35;
    c = atlasAt(i, tuv);
  } else if (mShape == 1) {
    float sides = v.shapeA.x;
    float theta = satan(lf.y, lf.x) + ph;
    float wedge = 6.28318 / sides;
    float rho = cos(3.14159 / sides) / cos(theta - wedge * floor(theta / wedge) - 3.14159 / sides);
    m = 1.0 - smoothstep(0.82 * rho - 0.03, 0.82 * rho, r);
    thickness = smoothstep(0.82 * rho - 0.1 - 0.35 * (1.0 - v.fore), 0.82 * rho - 0.02, r);
    c = atlasAt(i, tuv);
    c.rgb += 0.3 * thickness * c.a;  // the cut edge catches light
  } else if (mShape == 2) {
    float w = 0.42 * pow(max(1.0 - lf.y * lf.y, 0.0), 0.7);
    m = (1.0 - smoothstep(w - 0.05, w, abs(lf.x))) * (abs(lf.y) <= 1.0 ? 1.0 : 0.0);
    thickness = smoothstep(w - 0.1, w - 0.02, abs(lf.x)) * 0.25;
    c = atlasAt(i, tuv);
    c.rgb *= 0.85 + 0.3 * smoothstep(-0.4, 0.4, lf.x);
    c.rgb += vec3(0.12, 0.14, 0.05) * exp(-90.0 * lf.x * lf.x) * c.a;  // midrib
  } else if (mShape == 3) {
    // A clear little sphere reflecting the room, stretched along its motion.
    vec2 q = vec2(dot(d, v.e), v.e.x * d.y - v.e.y * d.x) / v.sz;
    q.x /= 1.0 + mStretch * v.speed * 8.0 + v.blurLen;
    m = 1.0 - smoothstep(0.85, 1.0, length(q));
    vec3 body = v.shapeA.rgb;
    vec3 sphere = vec3(0.9 * q, sqrt(max(1.0 - 0.81 * dot(q, q), 0.0)));
    float fr = pow(1.0 - sphere.z, 3.0);
    vec3 colour = mix(1.05 * body + 0.08, env + 0.6 * body + 0.25, fr) +
                  vec3(1.6) * pow(max(dot(reflect(-Lk, sphere), vec3(0.0, 0.0, 1.0)), 0.0), 50.0);
    c = vec4(colour, 0.85 + 0.15 * fr);
    n = sphere;
    dif = 1.0;
    backside = 1.0;
  } else if (mShape == 4) {
    // A small cloud of three soft lobes rolling round each other.
    vec2 o1 = v.shapeA.xy, o2 = v.shapeA.zw;
    m = 0.32 * (exp(-2.2 * dot(l, l)) + 0.7 * exp(-3.0 * dot(l - o1, l - o1)) + 0.6 * exp(-3.5 * dot(l - o2, l - o2)));
    c = vec4(unpm(atlasAt(i, clamp(0.15 * l + 0.5, 0.02, 0.98)), vec3(0.5)), 1.0);
    emissive = mAdditive;
  } else if (mShape == 5) {
    m = (exp(-14.0 * dot(l, l)) +
         0.5 * (exp(-22.0 * abs(l.x)) * exp(-1.5 * l.y * l.y) + exp(-22.0 * abs(l.y)) * exp(-1.5 * l.x * l.x))) *
        v.shapeA.w;
    c = vec4(v.shapeA.rgb, 1.0);
    emissive = 1.0;
  } else if (mShape == 6) {
    vec2 q = vec2(dot(d, v.e), v.e.x * d.y - v.e.y * d.x) / v.sz;
    float along = clamp(q.x / v.lambda, -1.0, 0.3);
    m = exp(-6.0 * q.y * q.y) * smoothstep(-1.0, -0.2, along) * (1.0 - smoothstep(0.0, 0.3, q.x / v.lambda)) *
        v.shapeA.w;
    c = vec4(v.shapeA.rgb, 1.0);
    emissive = 1.0;
  } else if (mShape == 7) {
    m = 1.0 - smoothstep(0.7, 1.0, length(l));
    c = vec4(v.shapeA.rgb, 1.0);
  } else {
    if (v.shapeA.x > 0.5) return false;  // flicker
    vec2 lq = d / v.sz;
    float box = max(abs(lq.x), abs(lq.y));
    m = box <= 0.7 ? 1.0 : 0.0;
    thickness = box >= 0.55 ? 0.4 : 0.0;
    c = atlasAt(i, clamp(0.5 * lq + 0.5, 0.02, 0.98));
  }

  if (emissive < 0.5 && mShape != 3) {
    vec3 albedo = unpm(c, vec3(0.5));
    vec3 bounce = room.floorColour * 0.25 * v.nearFloor;
    vec3 colour = albedo * (0.34 + 0.8 * dif) * backside + env * albedo * 0.45 + bounce * albedo;
    colour = mix(colour, 0.55 * colour, thickness);  // the side is in shade
    if (mShape == 1 || mShape == 3 || mShape == 8)
      colour += vec3(0.8) * pow(max(dot(reflect(-Lk, n), vec3(0.0, 0.0, 1.0)), 0.0), 40.0);
    c = vec4(min(colour, vec3(1.0)) * c.a, c.a);
  }
  c.rgb *= v.shade;

  if (mShape == 4) m /= pow(1.0 + mExpand * (1.0 - v.life), 2.0);  // gas keeps its mass over a growing area
  if (mShape == 5) m += 0.18 / (1.0 + 10.0 * dot(l, l));           // an inverse-square halo
  float b = 0.85 * exp(-1.6 * dot(lf, lf));
  m = mix(m, min(m, b) + 0.35 * b, v.endB) * (1.0 - 0.85 * v.endB);
  m *= v.fade;
  return m > 0.001;
}
