
// A glow sum as a layer: its alpha is its largest colour component.
vec4 glowLayer(vec3 glow) { return vec4(glow, clamp(max(glow.r, max(glow.g, glow.b)), 0.0, 1.0)); }

// The effect's picture f with the pieces' layers: the pieces behind (with their glow and the floor
// shadow under them) show only where the effect is transparent; those in front cover it. Always a
// valid premultiplied colour.
vec4 composite(vec4 f, vec4 front, vec4 back, vec3 glowFront, vec3 glowBack, float floorShadow) {
  vec4 behind = back + glowLayer(glowBack) * (1.0 - back.a);
  behind += vec4(0.0, 0.0, 0.0, floorShadow) * (1.0 - behind.a);
  vec4 res = f + behind * (1.0 - f.a);
  vec4 infront = front + glowLayer(glowFront) * (1.0 - front.a);
  vec4 outColour = infront + res * (1.0 - infront.a);
  float a = clamp(outColour.a, 0.0, 1.0);
  return vec4(clamp(outColour.rgb, vec3(0.0), vec3(a)), a);
}
