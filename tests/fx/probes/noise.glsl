// r: simplex noise mapped to 0..1, g: fbm3, b: fbm2, sampled on a regular pixel grid.
void main() {
  vec2 px = floor(i_uv / maxUV * resolution);
  float n = 0.5 + 0.5 * snoise(vec3(px * 0.04, 0.37));
  float f3 = fbm3(vec3(px * 0.02, 1.1));
  float f2 = fbm2(px * 0.02 + 3.3);
  fragColor = vec4(n, f3, f2, 1.0);
}
