#pragma once
// The effect shaders' hash32 on the CPU. The driver may fuse and reorder the shader's float
// arithmetic, so the CPU cannot promise its exact bits: each value comes as a range that holds
// the shader's, widened to all of 0..1 where rounding could carry it across a whole number.

struct HashRange {
  double lo[3] = {0.0, 0.0, 0.0};
  double hi[3] = {1.0, 1.0, 1.0};
};

// hash32(vec2(x, y)) as a range per component; x and y are the shader's float32 inputs.
HashRange ShaderHash32(float x, float y);
