// Clears the layers of the layered debris draw where this frame's boxes lie: the whole of each box,
// also round an oval box's ellipse, which the other passes leave. Whole blocks of pixels are
// stored without reading them first, which costs a software rasteriser less than leaving the
// corners out.
layout(location = 0) out vec4 front;
layout(location = 1) out vec4 back;
layout(location = 2) out vec4 glowFrontAndShadow;
layout(location = 3) out vec4 glowBack;

void main() { front = back = glowFrontAndShadow = glowBack = vec4(0.0); }
