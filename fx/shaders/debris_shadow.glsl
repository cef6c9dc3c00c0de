// A piece's floor contact shadow in the layered debris draw: the darkest shadow at a pixel wins
// (blended by maximum into the alpha of the back layer, or of the front glow layer for a material
// with glows; only that layer is written).
uniform vec2 viewportSize;  // the layers' size
flat in vec4 pieceS0, pieceS1, pieceS2, pieceS3;
layout(location = 0) out vec4 front;
layout(location = 1) out vec4 back;
layout(location = 2) out vec4 glowFrontAndShadow;
layout(location = 3) out vec4 glowBack;

void main() {
  if (!insideBox()) discard;
  uv = gl_FragCoord.xy / viewportSize;
  vec2 P = vec2(uv.x * aspect, uv.y);
  front = glowBack = vec4(0.0);
  back = glowFrontAndShadow = vec4(0.0, 0.0, 0.0, floorShadowAt(pieceS0, pieceS1, pieceS3, pieceS2.x, P));
}
