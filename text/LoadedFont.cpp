#include "LoadedFont.h"

#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "FontFileFaces.h"

namespace text {
namespace {

constexpr size_t kMinimumFontFileBytes = 12;

// Embedded fonts are keyed by name, so the fallback face and catalogue entry 4 share one record.
std::string FontCacheKey(const FontEntry& entry) {
  if (entry.data) return entry.name;
  return entry.path + "#" + std::to_string(entry.faceIndex);
}

std::vector<unsigned char> ReadWholeFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary | std::ios::ate);
  if (!file) return {};
  const std::streamoff size = file.tellg();
  if (size < 1 || static_cast<uint64_t>(size) >= kMaxFontFileBytes) return {};
  std::vector<unsigned char> bytes(static_cast<size_t>(size));
  file.seekg(0);
  if (!file.read(reinterpret_cast<char*>(bytes.data()), size)) return {};
  return bytes;
}

std::unique_ptr<LoadedFont> LoadFont(const FontEntry& entry) {
  auto font = std::make_unique<LoadedFont>();
  const unsigned char* data = entry.data;
  if (!data) {
    font->bytes = ReadWholeFile(entry.path);
    // stb_truetype reads the header without bounds checks; anything shorter is no font anyway.
    if (font->bytes.size() < kMinimumFontFileBytes) return font;
    data = font->bytes.data();
  }
  const int offset = stbtt_GetFontOffsetForIndex(data, entry.faceIndex);
  if (offset < 0) return font;
  font->ok = stbtt_InitFont(&font->info, data, offset) != 0;
  return font;
}

}  // namespace

const LoadedFont* openFont(const FontEntry& entry) {
  static std::mutex mutex;
  static std::map<std::string, std::unique_ptr<LoadedFont>> cache;
  std::lock_guard lock(mutex);
  auto& slot = cache[FontCacheKey(entry)];
  if (!slot) slot = LoadFont(entry);
  return slot.get();
}

}  // namespace text
