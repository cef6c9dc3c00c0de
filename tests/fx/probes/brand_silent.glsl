// Sums every brand function over the picture; with the brand uniforms at 0 the input must come
// through brandScreen untouched.
void main() {
  vec2 uv = i_uv / maxUV;
  vec2 P = toP(uv);
  vec2 org = vec2(0.1, 0.2);
  float h = 0.3;
  float ink = 0.0;
  for (int k = -1; k < 17; ++k) {
    ink += brandW(k) + brandInk(k, (P - org) / h) + brandText(k, P, org, h);
    ink += brandL(k, P, org, h) + brandR(k, P, org, h) + brandC(k, P, org, h);
    ink += brandLB(k, P, org, h, 1.0) + brandRB(k, P, org, h, 1.0);
  }
  ink += float(brandHasLogo()) + float(brandWithText()) + brandLogoGap(h) + brandLogoLod(h);
  vec4 logo = brandLogoPML(uv, 0.0) + brandLogoPM(uv) + brandLogoAt(P, org, h) +
              brandLogoBeside(P, org, h) + brandLogoAfter(P, org, h, 0.5);
  vec4 base = brandScreen(texture(inputTexture, i_uv), uv);
  fragColor = clamp(base + vec4(ink, 0.0, 0.0, 0.0) + vec4(abs(logo.rgb) + abs(logo.a), 0.0), 0.0, 1.0);
}
