#pragma once
// Small but complete TrueType faces built in memory for the catalogue and font tests, collections
// of them, and ways to damage them.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace texttest {

struct NameString {
  uint16_t platform;
  uint16_t encoding;
  uint16_t language;
  uint16_t nameId;
  std::u16string text;  // written as UTF-16BE for platforms 0 and 3, one byte per unit otherwise
};

// Windows, Unicode BMP, US English.
NameString WindowsName(uint16_t nameId, const std::u16string& text, uint16_t language = 0x0409);

using Bytes = std::vector<uint8_t>;

Bytes NameTable(const std::vector<NameString>& names);

// The metrics of a built face.
struct FaceShape {
  int16_t ascent = 800;
  int16_t descent = -200;
  uint16_t glyphCount = 2;  // glyph 0 empty, glyph 1 a square drawn for 'A'
  uint16_t longMetrics = 2;
};

// One face whose table directory starts at faceOffset within its file: 'OS/2' (zeros, needed by
// nothing), 'cmap' (format 4), 'glyf', 'head', 'hhea', 'hmtx', 'loca', 'maxp' and the name table. Table offsets are
// absolute, so the face can be placed inside a collection.
Bytes Face(const Bytes& nameTable, uint32_t faceOffset = 0, const FaceShape& shape = {});
Bytes FaceNamed(const std::u16string& family, const std::u16string& style = u"Regular", uint32_t faceOffset = 0);

// A 'ttcf' collection holding the faces named by each family, all with style "Regular".
Bytes Collection(const std::vector<std::u16string>& families);

void PutU16(Bytes& out, size_t at, uint16_t v);
void PutU32(Bytes& out, size_t at, uint32_t v);
uint32_t GetU32(const Bytes& in, size_t at);

// Where the directory record of the first table with the tag sits in a face built at offset 0;
// its offset field is 8 bytes further, its length 12.
size_t TableRecord(const Bytes& face, const char* tag);
// Where the first table with the tag starts.
size_t TableStart(const Bytes& face, const char* tag);

// A font file made to break the catalogue or the renderer, or a sound one among them.
struct HostileFont {
  std::string file;
  std::string name;  // its display name
  Bytes bytes;
  bool listed;  // whether the catalogue offers it
};

// Fonts whose ascent equals their descent, whose tables lie past the end, with 65535 glyphs and
// tiny metric tables, without metrics, empty; listed but damaged deeper: a character map past the
// end, a glyph past the end, a composite glyph made of itself, a contour count past the end.
std::vector<HostileFont> HostileFontFiles();

// A fresh folder under the system temp folder, removed with everything in it at scope end.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::filesystem::path& Path() const { return path; }
  std::string Str() const { return path.string(); }
  // Writes bytes to the file relative (creating folders on the way) and returns its full path.
  std::string Write(const std::string& relative, const Bytes& bytes) const;

 private:
  std::filesystem::path path;
};

// Sets or unsets an environment variable for one scope.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value);
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name;
  bool hadValue = false;
  std::string previous;
};

}  // namespace texttest
