#ifndef FX_PRE
// Mesh (style 7): grainy black and white with a triangulated wire mesh bulging over
// every face.

// Where P lies in face i's mesh: 1 on the mesh's rim; fh is the mesh's half size.
vec2 meshPoint(int i, vec2 P, out vec2 fc, out vec2 fh) {
  vec2 lo = faceLo(i);
  vec2 hi = faceHi(i);
  fc = (lo + hi) * 0.5;
  fh = (hi - lo) * 0.5 * vec2(1.0, 1.15);
  return (P - fc) / fh;
}

bool meshReaches(int i, vec2 P) {
  vec2 fc, fh;
  return !(faceAlpha(i) < 0.05) && !(length(meshPoint(i, P, fc, fh)) > 1.05);
}

vec4 styleMesh(FacePixel f) {
  vec2 P = f.P;
  float g7 = clamp((f.L - 0.5) * 1.2 + 0.5 + f.grain, 0.0, 1.0);
  vec4 res = vec4(mix(f.rgb, vec3(g7), Tint) * f.s.a, f.s.a);

#ifdef NO_FACES
  return res;
#endif
  uint faces = 0u;
  for (uint candidates = faceCandidates(); candidates != 0u;) {
    int i = takeBit(candidates);
    faces = withBit(faces, i, meshReaches(i, P));
  }
  while (faces != 0u) {
    int i = takeBit(faces);
    float fa = faceAlpha(i);
    if (fa < 0.05) continue;
    vec2 fc, fh;
    vec2 fp = meshPoint(i, P, fc, fh);
    float r = length(fp);
    if (r > 1.05) continue;

    vec2 q = fp / max(0.35, 1.0 - 0.35 * r * r);
    vec2 g = 5.0 * q;
    vec2 gf = fract(g);
    float dA = min(min(gf.x, 1.0 - gf.x), min(gf.y, 1.0 - gf.y));
    float dD = abs(gf.x - gf.y) * 0.7071;
    float d = min(dA, dD) * fh.y / 5.0;
    float rim = 1.0 - smoothstep(0.9, 1.05, r);
    float lineCov = (1.0 - smoothstep(0.0, 1.1 * f.px, d)) * rim * fa;
    vec2 vv = abs(fract(g + 0.5) - 0.5);
    float vertexCov = (1.0 - smoothstep(0.05, 0.09, length(vv))) * fa * rim;
    res = over(layerPM(vec3(0.95), max(lineCov, vertexCov)), res);
  }
  return res;
}
#endif
