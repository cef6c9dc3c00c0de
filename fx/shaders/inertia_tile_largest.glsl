#version 410 core
// The largest spring displacement (ba of the physics field) in each tile of `tile` x `tile`
// texels. A displacement that is not a finite number counts as very large.
uniform sampler2D physTex;
uniform int tile;
out vec4 fragColor;

void main() {
  ivec2 last = textureSize(physTex, 0) - 1;
  ivec2 origin = ivec2(gl_FragCoord.xy) * tile;
  float largest = 0.0;
  for (int y = 0; y < tile; ++y)
    for (int x = 0; x < tile; ++x) {
      float d = length(texelFetch(physTex, min(origin + ivec2(x, y), last), 0).ba);
      largest = max(largest, d < 1e30 ? d : 1e30);
    }
  fragColor = vec4(largest, 0.0, 0.0, 1.0);
}
