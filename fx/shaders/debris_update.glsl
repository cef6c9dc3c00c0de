// One step of every debris piece: living pieces fly, fall, tumble and bounce off the moving body,
// the floor and the frame sides; dead ones may be born where the person's outline moves fast. The
// new state goes to the four state textures at once: position and velocity; life, gravity, angle
// and spin; size, phase seed, spawned flag and lifespan factor; depth, depth velocity, tilt and
// tilt speed.
uniform sampler2D fxTex;  // the effect's picture this frame
uniform sampler2D s0Tex;
uniform sampler2D s1Tex;
uniform sampler2D s2Tex;
uniform sampler2D s3Tex;
uniform sampler2D physTex;    // rg body velocity
uniform sampler2D fieldTex;   // the mask field: r mask, g soft, b wide blur
uniform sampler2D motionTex;  // r motion trail, when useMotion
uniform float useMotion;
uniform float dt;
uniform float amount;
uniform float inertia;
uniform float seed;
uniform float aspect;
uniform float mG, mTau, mInherit, mPop, mSpin, mLife, mSizeMin, mSizeMax, mSpawn, mDrip, mTurb, mSizeBy, mRest, mFric;
uniform float mCollide;  // the material's collision strength times `Collide`
uniform float mFloor;    // `Ground`
layout(location = 0) out vec4 state0;
layout(location = 1) out vec4 state1;
layout(location = 2) out vec4 state2;
layout(location = 3) out vec4 state3;

// The gradient of the wide-blurred mask in aspect space; it points into the person.
vec2 wideGradient(vec2 p) {
  const float h = 0.004;
  vec2 g = vec2(texture(fieldTex, p + vec2(h, 0.0)).b - texture(fieldTex, p - vec2(h, 0.0)).b,
                texture(fieldTex, p + vec2(0.0, h)).b - texture(fieldTex, p - vec2(0.0, h)).b) / (2.0 * h);
  return vec2(g.x / aspect, g.y);
}

struct Piece {
  vec2 pos, vel;
  float life, grav, angle, spin;
  float size, phase, spawned, lifespan;
  float z, vz, tilt, tiltSpeed;
};

void live(inout Piece p, float i) {
  // Drag and gravity, exact for any frame time; bigger pieces are heavier for their area.
  float sMid = 0.5 * (mSizeMin + mSizeMax);
  float tau = mTau * clamp(p.size / max(sMid, 1e-4), 0.35, 2.8);
  float k = exp(-dt / tau);
  vec2 g = vec2(0.0, -p.grav * tau);
  vec2 vs = p.vel;
  p.vel = g + (vs - g) * k;
  p.vel += vec2(h21(vec2(i, seed)) - 0.5, h21(vec2(seed, i + 5.0)) - 0.5) * mTurb * vec2(1.0 / aspect, 1.0) * sqrt(dt) * 4.0;
  p.pos += g * dt + (vs - g) * tau * (1.0 - k);

  // The moving body, for pieces at its depth once they have left it.
  float age = (1.0 - p.life) * mLife;
  if (mCollide > 0.0 && age > 0.08 && abs(p.z) < 0.28) {
    vec4 F = texture(fieldTex, p.pos);
    if (F.r > 0.5) {
      vec2 grad = wideGradient(p.pos);
      vec2 n = length(grad) > 1e-6 ? -normalize(grad) : vec2(0.0);
      vec2 body = texture(physTex, p.pos).rg * 1.6;
      body.x *= aspect;
      vec2 r = vec2(p.vel.x * aspect, p.vel.y) - body;
      float rn = dot(r, n);
      if (rn < 0.0) {
        vec2 t = r - rn * n;
        float rest = mRest * mCollide;
        float fric = mFric * mCollide;
        vec2 rel = -rest * rn * n + t * (1.0 - fric);
        p.spin += (t.x * n.y - t.y * n.x) * 40.0 * fric;  // grazing hits make it tumble
        p.tiltSpeed += abs(rn) * 6.0 * fric;
        vec2 v = body + rel;
        p.vel = vec2(v.x / aspect, v.y);
      }
      p.pos += vec2(n.x / aspect, n.y) * (max((F.g - 0.5) * 0.03, 0.0) + 0.004) * mCollide;
    }
  }

  // The floor: a bounce that settles, friction, and the piece lies down flat.
  if (mFloor > 0.5 && mCollide > 0.0 && p.grav > 0.05) {
    float f = 0.03 + p.size / 2.0;
    if (p.pos.y < f) {
      p.pos.y = f;
      if (p.vel.y < 0.0) {
        p.vel.y = -p.vel.y * mRest;
        if (p.vel.y < 0.06) p.vel.y = 0.0;
        p.vel.x *= 1.0 - 0.7 * mFric;
        p.spin *= 0.4;
        p.tiltSpeed *= 0.3;
      }
      p.vel.x *= exp(-dt * 6.0 * mFric);
      p.tilt = mix(p.tilt, floor(p.tilt / 3.14159 + 0.5) * 3.14159, 0.25);
    }
  }

  if (mCollide > 0.0) {
    if (p.pos.x < 0.0 && p.vel.x < 0.0) {
      p.pos.x = 0.0;
      p.vel.x = -p.vel.x * mRest;
    } else if (p.pos.x > 1.0 && p.vel.x > 0.0) {
      p.pos.x = 1.0;
      p.vel.x = -p.vel.x * mRest;
    }
  }

  p.vz *= k;
  p.z = clamp(p.z + p.vz * dt, -1.1, 3.0);
  p.angle += p.spin * dt;
  p.spin *= exp(-dt / 1.5);
  p.tilt += p.tiltSpeed * dt;
  p.tiltSpeed *= exp(-dt / 2.0);

  p.life -= dt / (mLife * p.lifespan);  // every piece lives its own time
  if (p.pos.x < -0.2 || p.pos.x > 1.2 || p.pos.y < -0.2 || p.pos.y > 1.35) p.life = 0.0;
}

// Births happen on the outline (the wide blur near 0.5) where the effect is opaque, the picture
// moves and the body moves fast; slow edges facing down may drip instead.
void spawn(inout Piece p, float i) {
  for (int k = 0; k < 24; ++k) {
    float kf = float(k);
    vec2 c = vec2(h21(vec2(1.37 * i + kf, 1.1 * seed)), h21(vec2(2.11 * kf + i, 1.7 * seed + 3.0)));
    vec2 bv = texture(physTex, c).rg * 1.6;
    float speed = length(vec2(bv.x * aspect, bv.y));
    float edge = 1.0 - 2.0 * abs(texture(fieldTex, c).b - 0.5);
    float motion = useMotion > 0.5 ? texture(motionTex, c).r : 1.0;
    if (edge < 0.35 || motion < 0.3 || texture(fxTex, c).a < 0.6) continue;
    vec2 grad = wideGradient(c);
    vec2 n = length(grad) > 1e-5 ? -normalize(grad) : vec2(0.0);
    bool drip = mDrip > 0.0 && n.y < -0.55 && speed < 0.15;
    if (speed < 0.15 && !drip) continue;
    if (drip && h21(vec2(i + 3.0, 2.3 * seed)) > 0.25) continue;

    vec4 hh = vec4(h21(vec2(i, seed + 7.0)), h21(vec2(i + 9.0, seed)), h21(vec2(seed, 3.0 * i)),
                   h21(vec2(0.7 * seed, i + 11.0)));
    float strong = smoothstep(0.15, 1.2, speed);  // gentle to violent move
    vec2 inherited = bv * mInherit * inertia;
    p.pos = c;
    p.vel = drip ? vec2(0.0, -0.05)
                 : inherited + n * mPop * (0.6 + 0.8 * hh.z) * (0.5 + strong) * vec2(1.0 / aspect, 1.0) * inertia +
                       (hh.xy - 0.5) * vec2(0.14 / aspect, 0.14) * (0.5 + strong);
    p.z = 0.0;
    p.vz = drip ? 0.0 : (hh.w - 0.5) * 2.0 * (1.8 * mPop + 0.15) * (0.4 + strong) * inertia;
    p.life = 1.0;
    p.grav = (mG >= 0.0 && mG < 0.5) ? 0.02 + 0.12 * hh.x : mG * (0.8 + 0.4 * hh.x);
    p.angle = 0.0;
    p.spin = (hh.y - 0.5) * 2.0 * mSpin * (0.5 + strong);
    p.tilt = 0.0;
    p.tiltSpeed = (hh.z - 0.5) * 2.0 * (1.2 * mSpin + 0.4) * (0.4 + strong);

    // Log-normal sizes: tiny bits and a few big chunks.
    float sMid = 0.5 * (mSizeMin + mSizeMax);
    float target = mSizeBy >= 0.0 ? mSizeMax : mSizeMin;
    p.size = clamp(mix(sMid, target, strong * abs(mSizeBy)) * (0.65 + 0.7 * hh.z) * exp((hh.w - 0.5) * 1.9),
                   0.4 * mSizeMin, 2.0 * mSizeMax);
    // Light pieces are flung harder, heavy ones lag.
    float m = clamp(p.size / max(sMid, 1e-4), 0.4, 2.5);
    if (!drip) p.vel = (p.vel - inherited) / sqrt(m) + inherited * (0.7 + 0.6 * fract(5.3 * hh.y));

    p.lifespan = 0.6 + 0.8 * fract(7.31 * hh.x + hh.w);
    p.phase = 97.0 * hh.x;
    p.spawned = 1.0;
    return;
  }
}

void main() {
  ivec2 texel = ivec2(gl_FragCoord.xy);
  float i = float(texel.x);
  vec4 S0 = texelFetch(s0Tex, texel, 0);
  vec4 S1 = texelFetch(s1Tex, texel, 0);
  vec4 S2 = texelFetch(s2Tex, texel, 0);
  vec4 S3 = texelFetch(s3Tex, texel, 0);
  Piece p = Piece(S0.xy, S0.zw, S1.x, S1.y, S1.z, S1.w, S2.x, S2.y, 0.0, S2.w > 0.1 ? S2.w : 1.0, S3.x, S3.y, S3.z,
                  S3.w);
  if (p.life > 0.0)
    live(p, i);
  else if (h21(vec2(i, seed)) < min(amount * 0.6 * mSpawn, 0.95))
    spawn(p, i);

  state0 = vec4(p.pos, p.vel);
  state1 = vec4(max(p.life, 0.0), p.grav, p.angle, p.spin);
  state2 = vec4(p.size, p.phase, p.spawned, p.lifespan);
  state3 = vec4(p.z, p.vz, p.tilt, p.tiltSpeed);
}
