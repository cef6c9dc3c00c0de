#version 410 core
// Shared by the debris programs: 96 pieces, one texel each in every state texture.

// A hash of a 2D point into 0..1.
float h21(vec2 p) {
  p = fract(p * vec2(123.34, 456.21));
  p += dot(p, p + 45.32);
  return fract(p.x * p.y);
}
