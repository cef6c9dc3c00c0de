#include "Face.h"

#include "Embedded.h"

ZOL_EMBEDDED(zol_glsl_face);

Face::Face() {
  addFaceParams();
  addBrandParams("", "", false, 1, 0);
  // The Eye Clone table: one texel per clone (40 columns) and face (24 rows).
  EnablePre(0.5f, 1036800.0, 40, 24);
  AssembleEffectShader(reinterpret_cast<const char*>(zol_glsl_face), true, 4, kFullFrameEffect);
}

Face::~Face() = default;
