#pragma once
// The table directory of one face of an sfnt font file (TrueType or OpenType), read only when all
// of it and every table it lists lie inside the file.
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "ByteSource.h"

namespace text {

struct SfntTable {
  uint32_t offset = 0;  // from the start of the file
  uint32_t length = 0;
};

class SfntDirectory {
 public:
  // Nothing when the directory lies outside the file, lists no tables or more than kMaxFaceTables,
  // or any table reaches past the end of the file.
  static std::optional<SfntDirectory> Read(ByteSource& file, uint32_t faceOffset);

  // The first table with the tag, as stb_truetype looks tables up. A table at offset 0 counts as
  // missing, as it does there.
  std::optional<SfntTable> Find(std::string_view tag) const;
  // The last table with the tag, whatever its offset.
  std::optional<SfntTable> FindLast(std::string_view tag) const;

 private:
  struct Record {
    std::array<char, 4> tag;
    SfntTable table;
  };
  std::vector<Record> records;
};

}  // namespace text
