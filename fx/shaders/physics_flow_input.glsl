#version 410 core
// What the optical flow needs of each field texel: the central differences of the signal (the soft
// mask with a little luma) along x and y, and its change since the previous frame. The physics
// pass reads these interpolated at its window's points, which equals differencing interpolated
// signals there (interpolation is linear and the differences step whole texels), at one look-up
// per point instead of six. A second output gathers what the neighbour ring of the physics pass
// reads at each of its points (the soft mask and the previous body velocity), one look-up there
// instead of two.
uniform sampler2D fieldTex;  // this frame's mask field
uniform sampler2D physTex;   // previous physics field: rg body velocity
uniform sampler2D physVTex;  // previous spring record: b soft mask, a luma of the previous frame
layout(location = 0) out vec4 fragColor;
layout(location = 1) out vec4 ringOut;

ivec2 lastTexel;

// Every look-up is on a texel centre: texels are fetched directly, clamped to the edge.
float sig(ivec2 q) {
  vec4 f = texelFetch(fieldTex, clamp(q, ivec2(0), lastTexel), 0);
  return 0.75 * f.g + 0.25 * f.a;
}

void main() {
  lastTexel = textureSize(fieldTex, 0) - 1;
  ivec2 c = ivec2(gl_FragCoord.xy);
  vec4 before = texelFetch(physVTex, c, 0);
  fragColor = vec4(sig(c + ivec2(1, 0)) - sig(c - ivec2(1, 0)), sig(c + ivec2(0, 1)) - sig(c - ivec2(0, 1)),
                   sig(c) - (0.75 * before.b + 0.25 * before.a), 0.0);
  ringOut = vec4(texelFetch(fieldTex, c, 0).g, texelFetch(physTex, c, 0).rg, 0.0);
}
