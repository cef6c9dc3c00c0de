#include "LoadedFont.h"

#include <map>
#include <mutex>
#include <new>
#include <string>

#include "FileSystem.h"
#include "FontLimits.h"

namespace text {
namespace {

// Embedded fonts are keyed by name, so the fallback face and catalogue entry 4 share one record.
std::string FontCacheKey(const FontEntry& entry) {
  if (entry.data) return entry.name;
  return entry.path + "#" + std::to_string(entry.faceIndex);
}

// stb_truetype keeps what it found as it found it; what the checks found wanting is taken away,
// and its CFF buffers end where the table ends.
void LimitToChecks(stbtt_fontinfo& info, const ValidatedFace& face) {
  if (!face.kernUsable) info.kern = 0;
  if (!face.gposUsable) info.gpos = 0;
  info.numGlyphs = face.drawableGlyphs;
  if (!face.cff) return;
  info.cff.size = static_cast<int>(face.tables.cff->length);
  if (info.fdselect.size) info.fdselect.size = info.cff.size - face.cff->fdSelect.start;
}

// Checks the bytes in font.file, then lets stb_truetype parse them; false leaves the record unusable.
bool Parse(LoadedFont& font, int32_t faceIndex) {
  const std::optional<ValidatedFace> face = validateFontFace(font.file, faceIndex);
  if (!face) return false;
  const int offset = stbtt_GetFontOffsetForIndex(font.file.data(), faceIndex);
  if (offset < 0 || static_cast<uint32_t>(offset) != face->tables.faceOffset) return false;
  if (!stbtt_InitFont(&font.info, font.file.data(), offset)) return false;
  LimitToChecks(font.info, *face);
  font.checked = *face;
  return true;
}

bool Load(const FontEntry& entry, LoadedFont& font) {
  if (entry.data) {
    font.file = {entry.data, static_cast<size_t>(entry.size)};
  } else {
    font.bytes = platform::ReadRegularFile(entry.path, kMaxFontFileBytes).value_or(std::vector<uint8_t>());
    font.file = font.bytes;
  }
  return Parse(font, entry.faceIndex);
}

std::shared_ptr<LoadedFont> LoadFont(const FontEntry& entry) {
  auto font = std::make_shared<LoadedFont>();
  try {
    font->ok = Load(entry, *font);
  } catch (const std::bad_alloc&) {
    font->ok = false;
  }
  if (!font->ok) {  // a failure is remembered without holding the file
    font->bytes = {};
    font->file = {};
  }
  return font;
}

struct CacheSlot {
  std::shared_ptr<const LoadedFont> font;
  uint64_t lastUse = 0;
};

class FontCache {
 public:
  FontHandle Open(const FontEntry& entry) {
    std::lock_guard lock(mutex);
    const std::string key = FontCacheKey(entry);
    CacheSlot& slot = slots[key];
    slot.lastUse = ++clock;
    if (!slot.font) {
      auto font = LoadFont(entry);
      bytes += font->bytes.size();
      slot.font = std::move(font);
      MakeRoom(key);
    }
    return slot.font;
  }

  uint64_t Bytes() {
    std::lock_guard lock(mutex);
    return bytes;
  }

 private:
  // Lets go of the least recently opened installed fonts until the cache is within its bound.
  void MakeRoom(const std::string& keep) {
    while (bytes > kFontCacheBytes) {
      auto oldest = slots.end();
      for (auto it = slots.begin(); it != slots.end(); ++it) {
        if (it->first == keep || !it->second.font || it->second.font->bytes.empty()) continue;
        if (oldest == slots.end() || it->second.lastUse < oldest->second.lastUse) oldest = it;
      }
      if (oldest == slots.end()) return;
      bytes -= oldest->second.font->bytes.size();
      slots.erase(oldest);
    }
  }

  std::mutex mutex;
  std::map<std::string, CacheSlot> slots;
  uint64_t bytes = 0;
  uint64_t clock = 0;
};

FontCache& Cache() {
  static FontCache cache;
  return cache;
}

}  // namespace

FontHandle openFont(const FontEntry& entry) {
  return Cache().Open(entry);
}

FontHandle parseFont(std::span<const uint8_t> file, int32_t faceIndex) {
  auto font = std::make_shared<LoadedFont>();
  font->file = file;
  font->ok = Parse(*font, faceIndex);
  return font;
}

uint64_t fontCacheBytes() {
  return Cache().Bytes();
}

}  // namespace text
