#version 410 core
// The picture of a piece born this frame, in its tile of the 12 x 8 atlas (tiles of 32 x 32): a
// square of the effect's picture around its birth point, its own size.
uniform sampler2D fxTex;
uniform sampler2D s0Tex;  // this frame's states
uniform sampler2D s2Tex;
uniform float aspect;
flat in int piece;
out vec4 fragColor;

void main() {
  vec2 uv = gl_FragCoord.xy / vec2(384.0, 256.0);
  ivec2 texel = ivec2(piece, 0);
  vec2 local = fract(uv * vec2(12.0, 8.0)) * 2.0 - 1.0;
  fragColor = texture(fxTex, texelFetch(s0Tex, texel, 0).xy + local * texelFetch(s2Tex, texel, 0).x * vec2(1.0 / aspect, 1.0));
}
