#version 410 core
// Each tile takes the largest displacement of the tiles within `reach` tiles of it: everything its
// pixels' taps can read. Alpha 1 tells the main pass the tile was made.
uniform sampler2D tileTex;
uniform ivec2 reach;
out vec4 fragColor;

void main() {
  ivec2 last = textureSize(tileTex, 0) - 1;
  ivec2 centre = ivec2(gl_FragCoord.xy);
  float largest = 0.0;
  for (int y = -reach.y; y <= reach.y; ++y)
    for (int x = -reach.x; x <= reach.x; ++x)
      largest = max(largest, texelFetch(tileTex, clamp(centre + ivec2(x, y), ivec2(0), last), 0).r);
  fragColor = vec4(largest, 0.0, 0.0, 1.0);
}
