#version 410 core
// The debris draw's geometry: one quad (six vertices, one draw) per 16 x 16 pixel tile of the
// output. A tile whose piece mask is empty becomes a degenerate quad that covers nothing, so the
// draw runs only where some piece can show; the mask goes to the fragment stage as it is.
uniform usampler2D binTex;  // 96-bit piece mask per tile
uniform vec2 viewportSize;  // output size in pixels
flat out uvec4 pieceBits;

const float kTile = 16.0;

void main() {
  int columns = textureSize(binTex, 0).x;
  int index = gl_VertexID / 6;
  ivec2 tile = ivec2(index % columns, index / columns);
  pieceBits = texelFetch(binTex, tile, 0);
  int corner = gl_VertexID % 6;
  vec2 t = vec2(corner == 1 || corner == 2 || corner == 4 ? 1.0 : 0.0, corner == 2 || corner == 4 || corner == 5 ? 1.0 : 0.0);
  vec2 pixel = min((vec2(tile) + t) * kTile, viewportSize);
  bool empty = (pieceBits.x | pieceBits.y | pieceBits.z) == 0u;
  gl_Position = empty ? vec4(0.0, 0.0, 0.0, 1.0) : vec4(pixel / viewportSize * 2.0 - 1.0, 0.0, 1.0);
}
