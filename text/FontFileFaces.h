#pragma once
// The faces of a TrueType/OpenType file or collection and their display names, read from the file
// header, the collection's offset list, the table directory, a few small header tables and the
// 'name' table only.
#include <cstdint>
#include <string>
#include <vector>

#include "ByteSource.h"
#include "FontLimits.h"

namespace text {

struct NamedFace {
  int32_t faceIndex;
  std::string name;
};

// The named faces of a font file, in face order: up to 8 of a collection, one otherwise. A file
// outside the size limits, and a face whose directory, headers (checkFaceHeaders) or names are
// malformed, contribute nothing.
std::vector<NamedFace> listNamedFaces(ByteSource& file);

}  // namespace text
