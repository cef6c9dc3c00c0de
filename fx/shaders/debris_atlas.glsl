#version 410 core
// The pictures of the debris pieces: 12 x 8 tiles, one per piece. A piece born this frame takes a
// square of the effect's picture around its birth point, its own size; the others keep theirs.
uniform sampler2D fxTex;
uniform sampler2D prevAtlas;
uniform sampler2D s0Tex;  // this frame's states
uniform sampler2D s2Tex;
uniform float aspect;
in vec2 uv;
out vec4 fragColor;

void main() {
  vec2 tile = floor(uv * vec2(12.0, 8.0));
  ivec2 piece = ivec2(int(12.0 * tile.y + tile.x), 0);
  vec4 S2 = texelFetch(s2Tex, piece, 0);
  if (S2.z < 0.5) {
    fragColor = texelFetch(prevAtlas, ivec2(gl_FragCoord.xy), 0);
    return;
  }
  vec2 local = fract(uv * vec2(12.0, 8.0)) * 2.0 - 1.0;
  fragColor = texture(fxTex, texelFetch(s0Tex, piece, 0).xy + local * S2.x * vec2(1.0 / aspect, 1.0));
}
