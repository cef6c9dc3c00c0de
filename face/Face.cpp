#include "Face.h"

#include "Embedded.h"

ZOL_EMBEDDED(zol_glsl_face);

Face::Face() {
  addFaceParams();
  addBrandParams("", "", false, 1, 0);
  SetFragmentShader(std::string(ZOL_TEXT(zol_glsl_face)));
}

Face::~Face() = default;
