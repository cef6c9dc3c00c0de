// The layered debris draw's last pass, over the boxes only (the effect's picture has been copied
// to the output first): the effect's picture composited with the layers the pieces were drawn
// into. A pixel in two boxes is written twice with the same colour.
uniform sampler2D fxTex;
uniform sampler2D frontTex;
uniform sampler2D backTex;
uniform sampler2D glowFrontTex;  // alpha: the floor shadow
uniform sampler2D glowBackTex;
uniform vec4 viewportRect;  // x, y, width, height of the output in the framebuffer
out vec4 fragColor;

void main() {
  vec2 pixel = gl_FragCoord.xy - viewportRect.xy;
  ivec2 texel = ivec2(pixel);
  vec4 glowFront = texelFetch(glowFrontTex, texel, 0);
  fragColor = composite(texture(fxTex, pixel / viewportRect.zw), texelFetch(frontTex, texel, 0),
                        texelFetch(backTex, texel, 0), glowFront.rgb, texelFetch(glowBackTex, texel, 0).rgb,
                        glowFront.a);
}
