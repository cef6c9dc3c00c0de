/*
 * Picks the kind of output from the output name and the optional codec, then opens the matching
 * sink. ChooseOutputFormat sends .png names and names containing % to PNG, and anything else to a
 * video container from a fixed table whose codec FFmpeg must accept for that muxer. OpenSink then
 * creates a PictureSink, SequenceSink or VideoWriter from the chosen kind and hands back only a
 * sink that opened.
 */
#include "FrameSink.h"

#include <algorithm>
#include <cctype>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include "FramePattern.h"
#include "PictureSink.h"
#include "SequenceSink.h"
#include "VideoCodecs.h"
#include "VideoWriter.h"

namespace zolfx {
namespace {

// A dot followed later by a slash belongs to a directory, so "dir.v2/clip" has no extension. The
// result is lowercased, so "Out.MP4" gives "mp4".
std::string Extension(const std::string& path) {
  const auto dot = path.find_last_of('.');
  if (dot == std::string::npos || path.find('/', dot) != std::string::npos) return "";
  std::string ext = path.substr(dot + 1);
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  return ext;
}

struct Container {
  const char* extension;
  const char* muxer;
  const char* defaultCodec;
};
// Maps each accepted extension to FFmpeg's muxer name and the codec used when --codec is not
// given.
constexpr Container kContainers[] = {
    {"mp4", "mp4", "h264"},      {"m4v", "mp4", "h264"},   {"mov", "mov", "prores"},
    {"mkv", "matroska", "ffv1"}, {"webp", "webp", "webp"},
};

bool ContainerTakes(const char* muxer, const VideoCodec& codec) {
  const AVOutputFormat* format = av_guess_format(muxer, nullptr, nullptr);
  const AVCodec* encoder = avcodec_find_encoder_by_name(codec.encoder);
  if (!format || !encoder) return false;
  // The WebP muxer takes its own codec only and answers no query.
  if (std::string(muxer) == "webp") return encoder->id == AV_CODEC_ID_WEBP;
  // avformat_query_codec returns 1 only when the muxer is known to take the codec; any other
  // answer counts as refusal.
  return avformat_query_codec(format, encoder->id, FF_COMPLIANCE_NORMAL) == 1;
}

}  // namespace

bool ChooseOutputFormat(const std::string& path, const std::string& codec, OutputFormat& format, std::string& error) {
  const std::string ext = Extension(path);
  // Resets to the defaults, so a plain .png name comes out as kind kPicture with nothing else set.
  format = OutputFormat();
  if (FramePattern::LooksLikePattern(path) || ext == "png") {
    if (!codec.empty() && codec != "png") {
      error = "--codec " + codec + " is for video files; " + path + " is written as PNG";
      return false;
    }
    if (ext != "png") {
      error = "a numbered picture sequence is written as PNG: name it like out/%05d.png";
      return false;
    }
    format.codec = "png";
    format.alpha = true;
    // A pattern name is parsed here only to validate it, so a bad pattern fails before any
    // rendering; the sequence sink gets the path itself.
    if (!FramePattern::LooksLikePattern(path)) return true;
    FramePattern pattern;
    format.kind = OutputFormat::Kind::kSequence;
    return FramePattern::Parse(path, pattern, error);
  }
  const Container* container = nullptr;
  // Extensions are compared after lowercasing and are unique in the table, so at most one entry
  // matches.
  for (const Container& c : kContainers)
    if (ext == c.extension) container = &c;
  if (!container) {
    error = "zolfx writes .png, a numbered .png sequence (out/%05d.png), .mp4, .m4v, .mov, .mkv or .webp, not " +
            (ext.empty() ? "'" + path + "'" : "." + ext);
    return false;
  }
  // An empty --codec falls back to the container's default, so "clip.mov" gives prores and
  // "clip.mkv" gives ffv1.
  const VideoCodec* chosen = FindVideoCodec(codec.empty() ? container->defaultCodec : codec);
  if (!chosen) {
    error = "unknown codec '" + codec + "' (zolfx writes " + VideoCodecNames() + ")";
    return false;
  }
  if (!ContainerTakes(container->muxer, *chosen)) {
    error = std::string(chosen->label) + " does not go into ." + ext + " files" +
            (std::string(chosen->encoder) == "hap" ? " (use .mov)" : "");
    return false;
  }
  format.kind = OutputFormat::Kind::kVideo;
  format.container = container->muxer;
  format.codec = chosen->name;
  // Carries the codec's size multiple and alpha support over, so whoever sets the sink size can
  // round to sizeStep.
  format.sizeStep = chosen->sizeStep;
  format.alpha = chosen->alpha;
  return true;
}

std::unique_ptr<FrameSink> OpenSink(const SinkOptions& options, std::string& error) {
  switch (options.format.kind) {
    case OutputFormat::Kind::kPicture: {
      auto sink = std::make_unique<PictureSink>();
      if (!sink->Open(options.path, options.width, options.height, error)) return nullptr;
      return sink;
    }
    case OutputFormat::Kind::kSequence: {
      auto sink = std::make_unique<SequenceSink>();
      if (!sink->Open(options.path, options.width, options.height, error)) return nullptr;
      return sink;
    }
    case OutputFormat::Kind::kVideo: {
      auto sink = std::make_unique<VideoWriter>();
      if (!sink->Open(options, error)) return nullptr;
      return sink;
    }
  }
  // Reached only with a kind value outside the enum.
  return nullptr;
}

}  // namespace zolfx
