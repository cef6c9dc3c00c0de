#version 410 core
// The atlas pass's geometry: one instance per piece, covering its 32 x 32 tile of the 12 x 8
// atlas when the piece was born this frame; other pieces keep their pictures, so their tiles are
// not drawn (a degenerate quad).
uniform sampler2D s2Tex;  // this frame's states: z is the spawned flag
flat out int piece;

void main() {
  piece = gl_InstanceID;
  bool born = texelFetch(s2Tex, ivec2(piece, 0), 0).z >= 0.5;
  int corner = gl_VertexID % 6;
  vec2 t = vec2(corner == 1 || corner == 2 || corner == 4 ? 1.0 : 0.0, corner == 2 || corner == 4 || corner == 5 ? 1.0 : 0.0);
  vec2 tile = vec2(float(piece % 12), float(piece / 12));
  gl_Position = born ? vec4((tile + t) / vec2(12.0, 8.0) * 2.0 - 1.0, 0.0, 1.0) : vec4(0.0, 0.0, 0.0, 1.0);
}
