// How far the wrapper moved the effect's coordinate: r, g 0.5 + 100 times the move, b 0.5 + 25
// times its x.
void main() {
  vec2 d = fxUV0 - i_uv;
  fragColor = vec4(0.5 + 100.0 * d, 0.5 + 25.0 * d.x, 1.0);
}
