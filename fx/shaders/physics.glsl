#version 410 core
// How the body moves: optical flow of the soft mask (Lucas-Kanade over a 5 x 5 window with
// Tikhonov regularisation) gives a velocity per texel, and that velocity drives a damped spring
// whose displacement lets effects lag behind the body and overshoot. One pass writes both
// records: the spring record (rg spring velocity, b soft mask, a luma: the next frame's
// "previous") and the physics field (rg body velocity in uv per second, ba displacement in uv).
uniform sampler2D fieldTex;  // this frame's mask field
uniform sampler2D physTex;   // previous physics field
uniform sampler2D physVTex;  // previous spring record
uniform sampler2D flowTex;   // signal differences per texel (physics_flow_input.glsl)
uniform sampler2D ringTex;   // r soft mask, gb previous body velocity per texel (the same pass)
uniform vec2 fieldTexel;
uniform float dt;
uniform float warm;
uniform float inertia;
in vec2 uv;
layout(location = 0) out vec4 springOut;
layout(location = 1) out vec4 physOut;

ivec2 lastTexel;

vec3 differences(ivec2 q) { return texelFetch(flowTex, clamp(q, ivec2(0), lastTexel), 0).xyz; }

struct Points {
  vec3 p[5];
};

// The window's points lie 1.5 texels apart around a texel centre: on texel centres at offsets 0
// and 3, halfway between two texels at 1.5. These are the values a bilinear look-up returns at
// the five points along x in texel row y; fetching the texels costs less than filtering here.
Points rowPoints(ivec2 c, int y) {
  Points r;
  r.p[0] = differences(c + ivec2(-3, y));
  r.p[1] = 0.5 * (differences(c + ivec2(-2, y)) + differences(c + ivec2(-1, y)));
  r.p[2] = differences(c + ivec2(0, y));
  r.p[3] = 0.5 * (differences(c + ivec2(1, y)) + differences(c + ivec2(2, y)));
  r.p[4] = differences(c + ivec2(3, y));
  return r;
}

Points mean(Points a, Points b) {
  for (int i = 0; i < 5; ++i) a.p[i] = 0.5 * (a.p[i] + b.p[i]);
  return a;
}

vec3 sums[2];  // xx, xy, yy and xt, yt

void addWindowRow(Points r, float rowWeight) {
  for (int i = 0; i < 5; ++i) {
    vec3 d = r.p[i];
    float w = rowWeight * exp(-float((i - 2) * (i - 2)) * 0.25);
    sums[0] += w * d.xxy * d.xyy;
    sums[1].xy += w * d.xy * d.z;
  }
}

// The neighbour ring: eight points 2.5 texels from the centre, every 45 degrees, interpolated as a
// filtered look-up of the mask and physics fields would be, from texels fetched directly.
const ivec2 kRingDirections[8] =
    ivec2[](ivec2(1, 0), ivec2(1, 1), ivec2(0, 1), ivec2(-1, 1), ivec2(-1, 0), ivec2(-1, -1), ivec2(0, -1), ivec2(1, -1));

vec3 ringTexel(ivec2 q) { return texelFetch(ringTex, clamp(q, ivec2(0), lastTexel), 0).rgb; }

// 2.5 texels along an axis: halfway between the texels 2 and 3 away.
vec3 axisPoint(ivec2 c, ivec2 dir) { return 0.5 * (ringTexel(c + 2 * dir) + ringTexel(c + 3 * dir)); }

// 2.5 texels along a diagonal: 1.77 texels along each axis, between the texels 1 and 2 away.
vec3 diagonalPoint(ivec2 c, ivec2 dir) {
  const float f = 2.5 * 0.70710678 - 1.0;
  vec3 near = mix(ringTexel(c + dir), ringTexel(c + ivec2(2 * dir.x, dir.y)), f);
  vec3 far = mix(ringTexel(c + ivec2(dir.x, 2 * dir.y)), ringTexel(c + 2 * dir), f);
  return mix(near, far, f);
}

vec3 ringSum;  // total weight, weighted previous body velocity

void addRingPoint(vec3 r) {
  float w = 0.3 + r.r;
  ringSum += w * vec3(1.0, r.gb);
}

void main() {
  vec2 e = fieldTexel;
  ivec2 centre = ivec2(gl_FragCoord.xy);
  vec4 F = texelFetch(fieldTex, centre, 0);
  vec4 Pp = texelFetch(physTex, centre, 0);
  vec4 Vp = texelFetch(physVTex, centre, 0);

  lastTexel = textureSize(flowTex, 0) - 1;
  sums[0] = sums[1] = vec3(0.0);
  addWindowRow(rowPoints(centre, -3), exp(-1.0));
  addWindowRow(mean(rowPoints(centre, -2), rowPoints(centre, -1)), exp(-0.25));
  addWindowRow(rowPoints(centre, 0), 1.0);
  addWindowRow(mean(rowPoints(centre, 1), rowPoints(centre, 2)), exp(-0.25));
  addWindowRow(rowPoints(centre, 3), exp(-1.0));
  // The sums are of raw differences: the gradient is d.xy / (2 e), the temporal derivative d.z / dt.
  vec2 gs = 1.0 / (2.0 * e);
  float Sxx = sums[0].x * gs.x * gs.x, Sxy = sums[0].y * gs.x * gs.y, Syy = sums[0].z * gs.y * gs.y;
  float Sxt = sums[1].x * gs.x / dt, Syt = sums[1].y * gs.y / dt;
  float tr = Sxx + Syy;
  float lambda = 0.02 * tr + 0.001;
  float det = (Sxx + lambda) * (Syy + lambda) - Sxy * Sxy;
  vec2 vn = -vec2((Syy + lambda) * Sxt - Sxy * Syt, (Sxx + lambda) * Syt - Sxy * Sxt) / max(det, 1e-6);
  vn = clamp(vn, -4.0, 4.0);
  vn *= smoothstep(0.03, 0.09, length(vn));  // keying and sensor noise is not motion
  float confidence = smoothstep(20.0, 200.0, tr) * warm;

  // Velocities from inside the body count more.
  ringSum = vec3(0.0);
  for (int k = 0; k < 8; k += 2) {
    addRingPoint(axisPoint(centre, kRingDirections[k]));
    addRingPoint(diagonalPoint(centre, kRingDirections[k + 1]));
  }
  vec2 neighbour = ringSum.yz;
  float weights = ringSum.x;
  neighbour /= weights;

  float inside = smoothstep(0.3, 0.7, F.g);
  float keep = exp(-dt * mix(4.0, 1.5, inside));  // the body keeps its velocity longer than empty space
  vec2 v = mix(mix(neighbour, Pp.rg, 0.35) * keep, vn, 0.6 * confidence) * warm;
  vec2 accel = clamp((v - Pp.rg) / dt, -6.0, 6.0);

  // About 1.6 Hz with a damping ratio of 0.35: a visible overshoot.
  const float stiffness = 101.0;
  float damping = 2.0 * 0.35 * sqrt(stiffness);
  vec2 s = Vp.rg + (-stiffness * Pp.ba - damping * Vp.rg - 3.0 * inertia * accel) * dt;
  vec2 D = clamp(Pp.ba + s * dt, -0.08, 0.08);
  springOut = vec4(s * warm, F.g, F.a);
  physOut = vec4(v, D * warm);
}
