/*
 * Keeps the fixed table of codecs zolfx can write and looks entries up by their user-facing names.
 * The three HAP names share one encoder and differ only in its options.
 */
#include "VideoCodecs.h"

namespace zolfx {
namespace {

// Debian 12's FFmpeg 5.1 has each of these encoders.
constexpr VideoCodec kCodecs[] = {
    {"h264", "libx264", "yuv420p", 2, false, "preset=medium:crf=18", "H.264"},
    {"prores", "prores_ks", "yuva444p10le", 2, true, "profile=4444:vendor=apl0", "ProRes 4444"},
    {"hap", "hap", "rgba", 4, false, "format=hap", "HAP"},
    {"hap_alpha", "hap", "rgba", 4, true, "format=hap_alpha", "HAP Alpha"},
    {"hap_q", "hap", "rgba", 4, false, "format=hap_q", "HAP Q"},
    {"ffv1", "ffv1", "bgra", 1, true, "level=3:slicecrc=1", "FFV1"},
    {"webp", "libwebp_anim", "yuv420p", 2, false, "quality=70:lossless=0", "animated WebP"},
};

}  // namespace

// Exact, case-sensitive match; the pointer points into the static table, so it stays valid for the
// whole run.
const VideoCodec* FindVideoCodec(const std::string& name) {
  for (const VideoCodec& c : kCodecs)
    if (name == c.name) return &c;
  return nullptr;
}

// Joins the names in table order, with no separator before the first.
std::string VideoCodecNames() {
  std::string names;
  for (const VideoCodec& c : kCodecs) names += std::string(names.empty() ? "" : ", ") + c.name;
  return names;
}

}  // namespace zolfx
