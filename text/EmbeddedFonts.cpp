/*
 * Exposes the eight font files linked into the program as catalogue entries. Each is used through
 * the names the ZOL_EMBEDDED lines give, as name and name_size. The array is built once, on the
 * first call, and kept for the life of the process.
 */
#include "EmbeddedFonts.h"

#include "Embedded.h"

ZOL_EMBEDDED(font_anton);
ZOL_EMBEDDED(font_oswald);
ZOL_EMBEDDED(font_bebas_neue);
ZOL_EMBEDDED(font_be_vietnam_black);
ZOL_EMBEDDED(font_archivo_black);
ZOL_EMBEDDED(font_share_tech_mono);
ZOL_EMBEDDED(font_vt323);
ZOL_EMBEDDED(font_press_start_2p);

namespace text {
namespace {
// Appends " (Zol)" to the family, so "Anton" becomes "Anton (Zol)". path is left empty.
FontEntry Embedded(const char* family, const unsigned char* data, unsigned long long size) {
  FontEntry e;
  e.name = std::string(family) + " (Zol)";
  e.data = data;
  e.size = size;
  return e;
}
}  // namespace

const std::array<FontEntry, 8>& embeddedFonts() {
  // A function-local static, built once and thread-safely on the first call; later calls return
  // the same array.
  static const std::array<FontEntry, 8> fonts = {
      Embedded("Anton", font_anton, font_anton_size),
      Embedded("Oswald", font_oswald, font_oswald_size),
      Embedded("Bebas Neue", font_bebas_neue, font_bebas_neue_size),
      Embedded("Be Vietnam Pro Black", font_be_vietnam_black, font_be_vietnam_black_size),
      Embedded("Archivo Black", font_archivo_black, font_archivo_black_size),
      Embedded("Share Tech Mono", font_share_tech_mono, font_share_tech_mono_size),
      Embedded("VT323", font_vt323, font_vt323_size),
      Embedded("Press Start 2P", font_press_start_2p, font_press_start_2p_size),
  };
  return fonts;
}

}  // namespace text
