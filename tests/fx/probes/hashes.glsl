// Bands of 8 rows: hash11, hash21, hash22, hash32, vnoise. Arguments are quarter steps, exact in
// float, so a reference on the CPU sees the same inputs.
void main() {
  vec2 px = floor(i_uv / maxUV * resolution);
  vec2 a = px * 0.25 - vec2(8.0, 1.0);
  int band = int(px.y) / 8;
  vec3 v = vec3(0.0);
  if (band == 0) v.r = hash11(a.x + 16.0 * a.y);
  else if (band == 1) v.r = hash21(a);
  else if (band == 2) v.rg = hash22(a);
  else if (band == 3) v = hash32(a);
  else v.r = vnoise(a * 1.5);
  fragColor = vec4(v, 1.0);
}
