#include "FontFixtures.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <stdexcept>

namespace texttest {

void PutU16(Bytes& out, size_t at, uint16_t v) {
  out[at] = static_cast<uint8_t>(v >> 8);
  out[at + 1] = static_cast<uint8_t>(v);
}

void PutU32(Bytes& out, size_t at, uint32_t v) {
  PutU16(out, at, static_cast<uint16_t>(v >> 16));
  PutU16(out, at + 2, static_cast<uint16_t>(v));
}

NameString WindowsName(uint16_t nameId, const std::u16string& text, uint16_t language) {
  return {3, 1, language, nameId, text};
}

namespace {

Bytes EncodeString(const NameString& n) {
  Bytes out;
  for (char16_t c : n.text) {
    if (n.platform == 0 || n.platform == 3) out.push_back(static_cast<uint8_t>(c >> 8));
    out.push_back(static_cast<uint8_t>(c));
  }
  return out;
}

}  // namespace

Bytes NameTable(const std::vector<NameString>& names) {
  const size_t storage = 6 + 12 * names.size();
  Bytes table(storage, 0);
  PutU16(table, 2, static_cast<uint16_t>(names.size()));
  PutU16(table, 4, static_cast<uint16_t>(storage));
  for (size_t i = 0; i < names.size(); ++i) {
    const Bytes encoded = EncodeString(names[i]);
    const size_t record = 6 + 12 * i;
    PutU16(table, record, names[i].platform);
    PutU16(table, record + 2, names[i].encoding);
    PutU16(table, record + 4, names[i].language);
    PutU16(table, record + 6, names[i].nameId);
    PutU16(table, record + 8, static_cast<uint16_t>(encoded.size()));
    PutU16(table, record + 10, static_cast<uint16_t>(table.size() - storage));
    table.insert(table.end(), encoded.begin(), encoded.end());
  }
  return table;
}

Bytes Face(const Bytes& nameTable, uint32_t faceOffset) {
  constexpr uint16_t kTables = 2;
  const uint32_t directorySize = 12 + 16 * kTables;
  Bytes face(directorySize, 0);
  PutU32(face, 0, 0x00010000);
  PutU16(face, 4, kTables);
  const char* tags[kTables] = {"glyf", "name"};
  const uint32_t nameAt = faceOffset + directorySize + 4;
  const uint32_t offsets[kTables] = {faceOffset + directorySize, nameAt};
  const uint32_t lengths[kTables] = {4, static_cast<uint32_t>(nameTable.size())};
  for (size_t t = 0; t < kTables; ++t) {
    const size_t record = 12 + 16 * t;
    std::copy(tags[t], tags[t] + 4, face.begin() + static_cast<ptrdiff_t>(record));
    PutU32(face, record + 8, offsets[t]);
    PutU32(face, record + 12, lengths[t]);
  }
  face.insert(face.end(), 4, 0);
  face.insert(face.end(), nameTable.begin(), nameTable.end());
  return face;
}

Bytes FaceNamed(const std::u16string& family, const std::u16string& style, uint32_t faceOffset) {
  return Face(NameTable({WindowsName(1, family), WindowsName(2, style)}), faceOffset);
}

Bytes Collection(const std::vector<std::u16string>& families) {
  Bytes file(12 + 4 * families.size(), 0);
  std::copy_n("ttcf", 4, file.begin());
  PutU32(file, 4, 0x00010000);
  PutU32(file, 8, static_cast<uint32_t>(families.size()));
  for (size_t i = 0; i < families.size(); ++i) {
    const auto offset = static_cast<uint32_t>(file.size());
    PutU32(file, 12 + 4 * i, offset);
    const Bytes face = FaceNamed(families[i], u"Regular", offset);
    file.insert(file.end(), face.begin(), face.end());
  }
  return file;
}

TempFolder::TempFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "zol-text-XXXXXX").string();
  const char* made = mkdtemp(pattern.data());
  if (!made) throw std::runtime_error("cannot create a temporary folder");
  path = made;
}

TempFolder::~TempFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(path, ignored);
}

std::string TempFolder::Write(const std::string& relative, const Bytes& bytes) const {
  const auto file = path / relative;
  std::filesystem::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return file.string();
}

ScopedEnv::ScopedEnv(const char* name, const char* value) : name(name) {
  if (const char* old = std::getenv(name)) {
    hadValue = true;
    previous = old;
  }
  if (value) {
    setenv(name, value, 1);
  } else {
    unsetenv(name);
  }
}

ScopedEnv::~ScopedEnv() {
  if (hadValue) {
    setenv(name.c_str(), previous.c_str(), 1);
  } else {
    unsetenv(name.c_str());
  }
}

}  // namespace texttest
