// Clears the layers of the layered debris draw where this frame's boxes lie.
layout(location = 0) out vec4 front;
layout(location = 1) out vec4 back;
layout(location = 2) out vec4 glowFrontAndShadow;
layout(location = 3) out vec4 glowBack;

void main() {
  if (!insideBox()) discard;
  front = back = glowFrontAndShadow = glowBack = vec4(0.0);
}
