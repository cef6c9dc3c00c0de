// The person mask as an opaque grey picture.
void main() { fragColor = vec4(vec3(maskAt(i_uv / maxUV)), 1.0); }
