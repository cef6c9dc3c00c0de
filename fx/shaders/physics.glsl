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

void main() {
  vec2 e = fieldTexel;
  ivec2 centre = ivec2(gl_FragCoord.xy);
  vec4 F = texelFetch(fieldTex, centre, 0);
  vec4 Pp = texelFetch(physTex, centre, 0);
  vec4 Vp = texelFetch(physVTex, centre, 0);

  float Sxx = 0.0, Sxy = 0.0, Syy = 0.0, Sxt = 0.0, Syt = 0.0;
  for (int j = -2; j <= 2; ++j)
    for (int i = -2; i <= 2; ++i) {
      vec3 d = texture(flowTex, uv + vec2(i, j) * 1.5 * e).xyz;
      vec2 g = d.xy / (2.0 * e);  // spatial gradient
      float t = d.z / dt;         // temporal derivative
      float w = exp(-float(i * i + j * j) * 0.25);
      Sxx += g.x * g.x * w;
      Sxy += g.x * g.y * w;
      Syy += g.y * g.y * w;
      Sxt += g.x * t * w;
      Syt += g.y * t * w;
    }
  float tr = Sxx + Syy;
  float lambda = 0.02 * tr + 0.001;
  float det = (Sxx + lambda) * (Syy + lambda) - Sxy * Sxy;
  vec2 vn = -vec2((Syy + lambda) * Sxt - Sxy * Syt, (Sxx + lambda) * Syt - Sxy * Sxt) / max(det, 1e-6);
  vn = clamp(vn, -4.0, 4.0);
  vn *= smoothstep(0.03, 0.09, length(vn));  // keying and sensor noise is not motion
  float confidence = smoothstep(20.0, 200.0, tr) * warm;

  // Velocities from inside the body count more.
  vec2 neighbour = vec2(0.0);
  float weights = 0.0;
  for (int k = 0; k < 8; ++k) {
    float a = 6.28318530718 * float(k) / 8.0;
    vec2 q = uv + vec2(cos(a), sin(a)) * 2.5 * e;
    vec3 r = texture(ringTex, q).rgb;  // interpolates as the mask and physics fields would
    float w = 0.3 + r.r;
    neighbour += w * r.gb;
    weights += w;
  }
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
