#version 410 core
// The input with temporally stabilised alpha, over the whole allocated input texture. Small alpha
// changes follow slowly and jumps pass at once; a pixel that fades out keeps its last colour.
uniform sampler2D inputTexture;
uniform sampler2D prevTex;
uniform float amin;
uniform float warm;
in vec2 uv;
out vec4 fragColor;

void main() {
  vec4 c = texture(inputTexture, uv);
  vec4 p = texture(prevTex, uv);
  float k = clamp(amin + smoothstep(0.1, 0.45, abs(c.a - p.a)), 0.0, 1.0);
  float alpha = warm > 0.5 ? mix(p.a, c.a, k) : c.a;
  vec3 colour = c.a > 0.02 ? c.rgb / c.a : (p.a > 0.001 ? p.rgb / p.a : vec3(0.0));
  fragColor = vec4(colour * alpha, alpha);
}
