// The layered debris draw's last pass, over the boxes only (the effect's picture has been copied
// to the output first): the effect's picture composited with the layers the pieces were drawn
// into. A pixel in two boxes is written twice with the same colour. DEBRIS_LAYERS says which
// layers a material draws into (1 colours, 2 glows, 3 both); the others are not read.
// An effect's picture of the output's size is read through a sampler without filtering, so its
// texels come as they are (on llvmpipe cheaper than a fetch by index).
// The layers (nearest filtering) are sampled at their texel centres: on llvmpipe that is cheaper
// than fetching the float texels by index.
uniform sampler2D fxTex;
uniform sampler2D frontTex;
uniform sampler2D backTex;  // alpha: the floor shadow under the pieces when there are no glows
uniform sampler2D glowFrontTex;  // alpha: the floor shadow when there are glows
uniform sampler2D glowBackTex;
uniform vec4 viewportRect;  // x, y, width, height of the output in the framebuffer
out vec4 fragColor;

void main() {
  if (!insideBox()) discard;
  vec2 pixel = gl_FragCoord.xy - viewportRect.xy;
  vec2 at = pixel / viewportRect.zw;
#if (DEBRIS_LAYERS & 1) != 0
  vec4 front = texture(frontTex, at), back = texture(backTex, at);
#else
  vec4 front = vec4(0.0), back = vec4(0.0);
#endif
#if (DEBRIS_LAYERS & 2) != 0
  vec4 glowFront = texture(glowFrontTex, at);  // alpha: the floor shadow
  vec3 glowBack = texture(glowBackTex, at).rgb;
#else
  vec4 glowFront = vec4(0.0);  // the floor shadow is in the back layer's alpha
  vec3 glowBack = vec3(0.0);
#endif
  vec4 f = texture(fxTex, at);
  fragColor = composite(f, front, back, glowFront.rgb, glowBack, glowFront.a);
}
