#version 410 core
// The visible input resampled into an echo frame, so echo frames are read with 0..1 coordinates.
uniform sampler2D inputTexture;
uniform vec2 maxUV;
in vec2 uv;
out vec4 fragColor;

void main() { fragColor = texture(inputTexture, uv * maxUV); }
