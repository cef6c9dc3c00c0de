// The input unchanged, read at the wrapper's coordinate.
void main() { fragColor = texture(inputTexture, i_uv); }
