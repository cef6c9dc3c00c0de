// Built-ins at the edges of their domain, one case per column; the assembly sends these calls to
// the safe library.
vec3 safeCase(int c) {
  float zero = 0.0;
  if (c == 0) return vec3(pow(-2.0, 0.5), pow(zero, zero), sqrt(-4.0));
  if (c == 1) return vec3(-log(zero) / 100.0, -log2(-1.0) / 200.0, -log(vec3(zero)).x / 100.0);
  if (c == 2) return vec3(atan(zero, zero) + 0.25, atan(1.0, zero) / PI, atan(1.0) / PI);
  if (c == 3) return normalize(vec3(zero));
  if (c == 4) return vec3(normalize(vec2(zero)), length(normalize(vec4(zero))));
  if (c == 5) return normalize(vec3(3.0, 0.0, 4.0));
  if (c == 6) return vec3(smoothstep(0.5, 0.5, 0.4), smoothstep(0.5, 0.5, 0.5), smoothstep(0.5, 0.5, 0.6));
  if (c == 7) return smoothstep(0.2, 0.6, vec3(0.1, 0.4, 0.7));
  if (c == 8) return smoothstep(vec3(0.0, 0.5, 1.0), vec3(1.0, 0.5, 0.0), vec3(0.5));
  return vec3(smoothstep(1.0, 0.0, 0.25), smoothstep(0.0, 1.0, vec2(0.25, 2.0)));
}

void main() {
  vec2 px = floor(i_uv / maxUV * resolution);
  fragColor = vec4(safeCase(int(px.x)), 1.0);
}
