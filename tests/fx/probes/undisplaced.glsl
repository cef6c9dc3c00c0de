// The input where the wrapper left the effect's coordinate exactly on the pixel's own
// coordinate, magenta wherever it moved it.
void main() {
  bool moved = any(notEqual(i_uv, fxUV0));
  fragColor = moved ? vec4(1.0, 0.0, 1.0, 1.0) : texture(inputTexture, i_uv);
}
