#version 410 core
// The person mask and the picture's premultiplied luma at the field's resolution; each texel is
// the mean of its four quarter points.
uniform sampler2D inputTexture;
uniform vec2 maxUV;
uniform vec2 fieldTexel;
uniform float maskMode;  // 0 alpha, 1 luma key, 2 the whole picture
uniform float lumaKey;
in vec2 uv;
out vec4 fragColor;

void main() {
  vec2 o = fieldTexel * 0.25;
  int mode = int(maskMode + 0.5);
  float maskSum = 0.0;
  float lumaSum = 0.0;
  for (int k = 0; k < 4; ++k) {
    vec2 tap = uv + vec2((k & 1) == 0 ? -o.x : o.x, k < 2 ? -o.y : o.y);
    vec4 c = texture(inputTexture, clamp(tap, 0.0, 1.0) * maxUV);
    vec3 s = c.a > 1e-4 ? c.rgb / c.a : vec3(0.0);
    float y = dot(s, vec3(0.299, 0.587, 0.114));
    float m = c.a;
    if (mode == 1)
      m = smoothstep(lumaKey - 0.04, lumaKey + 0.04, y) * step(1e-4, c.a);
    else if (mode == 2)
      m = 1.0;
    maskSum += m;
    lumaSum += y * c.a;
  }
  fragColor = vec4(maskSum / 4.0, 0.0, 0.0, lumaSum / 4.0);
}
