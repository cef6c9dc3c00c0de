// The final picture of a frame with debris, drawn tile by tile: the 96 pieces composited with the
// effect's picture. Pieces flying at the camera (z < -0.05) pass in front of the body, the others
// behind it; each pixel visits only the pieces its tile's mask names, in piece order, so later
// pieces cover earlier ones. Drawn over the tiles that some piece can reach (debris_tiles.glsl),
// which hands over the tile's mask; every other pixel keeps the effect's picture. This is the
// reference the layered draw (debris_layers.glsl) is held to, and draws while that one is built.
// The piece states, copied from their textures for this pass: a uniform block is far cheaper to
// index per pixel than four texture fetches.
layout(std140) uniform DebrisPieces {
  vec4 pieceS0[96];
  vec4 pieceS1[96];
  vec4 pieceS2[96];
  vec4 pieceS3[96];
};
uniform vec4 viewportRect;  // x, y, width, height of the output in the framebuffer
flat in uvec4 pieceBits;    // 96-bit piece mask of this pixel's tile
out vec4 fragColor;

struct Layers {
  vec4 front, back;
  vec3 glowFront, glowBack;
  float floorShadow;
};

void addPiece(int i, vec2 P, Surroundings room, inout Layers L) {
  vec4 S0 = pieceS0[i];
  vec4 S1 = pieceS1[i];
  vec4 S2 = pieceS2[i];
  vec4 S3 = pieceS3[i];
  L.floorShadow = max(L.floorShadow, floorShadowAt(S0, S1, S3, S2.x, P));
  vec4 c;
  float m, emissive;
  if (!pieceAt(pieceView(i, S0, S1, S2, S3), P, room, c, m, emissive)) return;

  bool inFront = S3.x < -0.05;
  if (emissive > 0.0) {
    if (inFront)
      L.glowFront += c.rgb * m * emissive;
    else
      L.glowBack += c.rgb * m * emissive;
    c *= 1.0 - emissive;
  }
  c *= m;
  if (inFront)
    L.front = c + L.front * (1.0 - c.a);
  else
    L.back = c + L.back * (1.0 - c.a);
}

void main() {
  uv = (gl_FragCoord.xy - viewportRect.xy) / viewportRect.zw;
  vec4 f = texture(fxTex, uv);
  vec2 P = vec2(uv.x * aspect, uv.y);
  Surroundings room = Around();
  Layers L = Layers(vec4(0.0), vec4(0.0), vec3(0.0), vec3(0.0), 0.0);
  for (int word = 0; word < 3; ++word) {
    uint mask = pieceBits[word];
    while (mask != 0u) {
      int bit = findLSB(mask);
      mask &= mask - 1u;
      addPiece(32 * word + bit, P, room, L);
    }
  }
  fragColor = composite(f, L.front, L.back, L.glowFront, L.glowBack, L.floorShadow);
}
