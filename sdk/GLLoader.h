#pragma once

namespace ffglex {

// Loads the OpenGL entry points once per process (the first call decides for all later ones).
// Needs a current OpenGL 4.1 core context.
bool LoadGLOnce();

}  // namespace ffglex
