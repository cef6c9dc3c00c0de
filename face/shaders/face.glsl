vec4 fxPre(vec2 uv) { return vec4(0.0); }
void main() { fragColor = texture(inputTexture, i_uv); }
