// The generic inertia's move of the coordinate worked out here from its formula, shown as
// displacement.glsl shows the wrapper's: the spring displacement low-passed over nine taps on a
// golden-angle disc of radius 0.04 of the frame height (the centre weighted 2), capped at 0.02 and
// faded in between 0.0015 and 0.005. Naming the spring keeps the wrapper's own inertia off.
void main() {
  vec2 uv0 = i_uv / maxUV;
  vec2 sum = vec2(0.0);
  float total = 0.0;
  for (int k = 0; k < 9; ++k) {
    float angle = 2.39996 * float(k);
    float radius = k == 0 ? 0.0 : 0.04 * sqrt(float(k) / 8.0);
    vec2 offset = vec2(cos(angle) * radius * resolution.y / resolution.x, sin(angle) * radius);
    float weight = k == 0 ? 2.0 : 1.0;
    sum += weight * inertiaD(uv0 + offset);
    total += weight;
  }
  vec2 Dm = sum / total;
  float lengthBefore = length(Dm);
  if (lengthBefore > 0.02) Dm *= 0.02 / lengthBefore;
  Dm *= smoothstep(0.0015, 0.005, lengthBefore);
  vec2 d = Dm * Inertia * maxUV;
  fragColor = vec4(0.5 + 100.0 * d, 0.5 + 25.0 * d.x, 1.0);
}
