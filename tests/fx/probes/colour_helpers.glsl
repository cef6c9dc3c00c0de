// One helper case per column; row 0 shows the result's rgb, row 1 its alpha in red.
vec4 helperCase(int c) {
  float nan = uintBitsToFloat(0x7fc00000u);
  float inf = uintBitsToFloat(0x7f800000u);
  vec3 red = vec3(1.0, 0.0, 0.0), green = vec3(0.0, 1.0, 0.0), blue = vec3(0.0, 0.0, 1.0), white = vec3(1.0);
  if (c == 0) return safePM(vec4(nan, 0.5, 0.5, 1.0));
  if (c == 1) return safePM(vec4(0.5, 0.5, 0.5, inf));
  if (c == 2) return safePM(vec4(0.5, -inf, 0.5, 1.0));
  if (c == 3) return safePM(vec4(0.9, 0.2, 0.7, 0.5));
  if (c == 4) return safePM(vec4(1.5, -0.3, 0.4, 2.0));
  if (c == 5) return vec4(grad4(-0.5, red, green, blue, white), 1.0);
  if (c == 6) return vec4(grad4(1.0 / 6.0, red, green, blue, white), 1.0);
  if (c == 7) return vec4(grad4(0.5, red, green, blue, white), 1.0);
  if (c == 8) return vec4(grad4(5.0 / 6.0, red, green, blue, white), 1.0);
  if (c == 9) return vec4(grad4(1.5, red, green, blue, white), 1.0);
  if (c == 10) return vec4(hex(0xFF8000), 1.0);
  if (c == 11) return vec4(hex(0x123456), 1.0);
  if (c == 12) return outPM(vec3(2.0, 0.5, -1.0), 0.5);
  if (c == 13) return over(vec4(0.2, 0.1, 0.0, 0.5), vec4(0.8, 0.8, 0.8, 1.0));
  vec3 col = vec3(1.0, 0.0, 0.0);
  float alpha = 0.5;
  hudOver(col, alpha, vec4(0.0, 0.25, 0.0, 0.5));
  return vec4(col, alpha);
}

void main() {
  vec2 px = floor(i_uv / maxUV * resolution);
  vec4 r = helperCase(int(px.x));
  fragColor = px.y < 1.0 ? vec4(r.rgb, 1.0) : vec4(r.a, 0.0, 0.0, 1.0);
}
