/*
 * Encodes RGBA frames from the host into a video file with FFmpeg, and can copy the input's audio
 * packets in beside them. Open prepares a temporary file, creates the muxer for the requested
 * container, sets up encoder, frame and scaler through OpenEncoder, adds an audio stream when the
 * container takes the codec, and writes the header. Write converts each frame, makes time stamps
 * rise and sends the frame to the encoder, and Mux moves every ready packet into the file;
 * WriteAudio interleaves the copied packets. Finish flushes the encoder, writes the trailer and
 * commits the file under its final name.
 */
#include "VideoWriter.h"

#include <cstdio>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

#include "LibAv.h"
#include "VideoCodecs.h"

namespace zolfx {
namespace {

// A format counts as YUV unless it is flagged RGB; an unknown format counts as not YUV.
bool IsYuv(AVPixelFormat format) {
  const AVPixFmtDescriptor* d = av_pix_fmt_desc_get(format);
  return d && !(d->flags & AV_PIX_FMT_FLAG_RGB);
}

}  // namespace

VideoWriter::~VideoWriter() {
  Close();
}

// The output is closed before the context is freed, because avformat_free_context leaves pb open.
// Every pointer ends up null, so a second call does nothing more.
void VideoWriter::Close() {
  if (muxer && muxer->pb) avio_closep(&muxer->pb);
  avformat_free_context(muxer);
  muxer = nullptr;
  avcodec_free_context(&encoder);
  av_frame_free(&frame);
  av_packet_free(&packet);
  sws_freeContext(scaler);
  scaler = nullptr;
}

bool VideoWriter::Fail(const std::string& why, std::string& error) const {
  error = "cannot write " + file.Path() + ": " + why;
  return false;
}

bool VideoWriter::Open(const SinkOptions& options, std::string& error) {
  QuietFfmpegLog();
  width = options.width;
  height = options.height;
  if (!file.Prepare(options.path, error)) return false;
  // The muxer knows the file by name: MP4's index is moved to the front by reading the file again.
  const std::string url = "file:" + file.TempPath();
  // The container name picks the muxer; both a negative result and a null context count as
  // failure.
  if (avformat_alloc_output_context2(&muxer, nullptr, options.format.container.c_str(), url.c_str()) < 0 || !muxer)
    return Fail("FFmpeg has no " + options.format.container + " writer", error);
  muxer->protocol_whitelist = av_strdup("file");
  if (!OpenEncoder(options, error)) return false;
  // The audio stream has to exist before avformat_write_header.
  if (options.audio) AddAudio(options.audio, options.path);

  int r = avio_open2(&muxer->pb, url.c_str(), AVIO_FLAG_WRITE, nullptr, nullptr);
  if (r < 0) return Fail(AvErrorText(r), error);
  AVDictionary* header = nullptr;
  // MP4: the index goes in front, so players can start before the whole file has arrived.
  if (options.format.container == "mp4") av_dict_set(&header, "movflags", "+faststart", 0);
  // "loop" 0 makes the animated WebP repeat without end.
  if (options.format.container == "webp") av_dict_set(&header, "loop", "0", 0);
  r = avformat_write_header(muxer, &header);
  av_dict_free(&header);
  if (r < 0) return Fail(AvErrorText(r), error);
  return true;
}

bool VideoWriter::OpenEncoder(const SinkOptions& options, std::string& error) {
  const VideoCodec* codec = FindVideoCodec(options.format.codec);
  const AVCodec* c = codec ? avcodec_find_encoder_by_name(codec->encoder) : nullptr;
  // An unknown codec name and an encoder this FFmpeg lacks both end here, with "such" standing in
  // for the encoder name.
  if (!c) return Fail("this FFmpeg has no " + std::string(codec ? codec->encoder : "such") + " encoder", error);
  keepAlpha = codec->alpha;
  encoder = avcodec_alloc_context3(c);
  frame = av_frame_alloc();
  packet = av_packet_alloc();
  if (!encoder || !frame || !packet) return Fail("out of memory", error);
  const AVPixelFormat pixelFormat = av_get_pix_fmt(codec->pixelFormat);
  encoder->width = width;
  encoder->height = height;
  encoder->pix_fmt = pixelFormat;
  encoder->time_base = ToAv(options.timeBase);
  encoder->framerate = ToAv(options.frameRate);
  encoder->sample_aspect_ratio = AVRational{1, 1};
  // YUV output is tagged limited-range BT.709; RGB formats stay untagged.
  if (IsYuv(pixelFormat)) {
    encoder->color_range = AVCOL_RANGE_MPEG;
    encoder->colorspace = AVCOL_SPC_BT709;
    encoder->color_primaries = AVCOL_PRI_BT709;
    encoder->color_trc = AVCOL_TRC_BT709;
  }
  // Containers that want codec setup data in their header get it from the encoder's global header.
  if (muxer->oformat->flags & AVFMT_GLOBALHEADER) encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  AVDictionary* settings = nullptr;
  // The table's option string becomes a dictionary, so "preset=medium:crf=18" sets preset and crf.
  // Options the encoder does not use are left in `settings` and freed.
  av_dict_parse_string(&settings, codec->options, "=", ":", 0);
  int r = avcodec_open2(encoder, c, &settings);
  av_dict_free(&settings);
  if (r < 0)
    return Fail(std::string(codec->label) + " cannot encode " + std::to_string(width) + "x" + std::to_string(height) +
                    " (" + AvErrorText(r) + ")",
                error);
  video = avformat_new_stream(muxer, nullptr);
  if (!video || avcodec_parameters_from_context(video->codecpar, encoder) < 0) return Fail("out of memory", error);
  video->time_base = encoder->time_base;
  video->avg_frame_rate = encoder->framerate;
  frame->format = pixelFormat;
  frame->width = width;
  frame->height = height;
  // Some encoders (ProRes) take the colour tags from the frame rather than the context.
  frame->color_range = encoder->color_range;
  frame->colorspace = encoder->colorspace;
  frame->color_primaries = encoder->color_primaries;
  frame->color_trc = encoder->color_trc;
  if (av_frame_get_buffer(frame, 0) < 0) return Fail("out of memory", error);
  // The size stays the same, so the scaler only changes the pixel format.
  scaler = sws_getContext(width, height, AV_PIX_FMT_RGBA, width, height, pixelFormat,
                          SWS_BICUBIC | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INP, nullptr, nullptr, nullptr);
  if (!scaler) return Fail("cannot convert pictures for " + std::string(codec->label), error);
  if (IsYuv(pixelFormat)) {
    const int* bt709 = sws_getCoefficients(SWS_CS_ITU709);
    // Full-range RGB goes to limited-range YUV with BT.709 coefficients, which matches the tags
    // set on the encoder.
    sws_setColorspaceDetails(scaler, bt709, 1, bt709, 0, 0, 1 << 16, 1 << 16);
  }
  return true;
}

void VideoWriter::AddAudio(const AVStream* input, const std::string& path) {
  const AVCodecID id = input->codecpar->codec_id;
  // avformat_query_codec returns 1 only when the muxer can store the codec. Otherwise the video is
  // written without audio, after a warning.
  if (avformat_query_codec(muxer->oformat, id, FF_COMPLIANCE_NORMAL) != 1) {
    std::fprintf(stderr, "zolfx: the input's %s audio cannot go into %s; it is left out\n", avcodec_get_name(id),
                 path.c_str());
    return;
  }
  audio = avformat_new_stream(muxer, nullptr);
  if (!audio || avcodec_parameters_copy(audio->codecpar, input->codecpar) < 0) {
    audio = nullptr;
    return;
  }
  // A zero tag lets the muxer choose its own tag for the codec.
  audio->codecpar->codec_tag = 0;
  audio->time_base = input->time_base;
}

bool VideoWriter::Convert(const std::vector<uint8_t>& hostPixels, std::string& error) {
  // The encoder may still hold the frame's buffers, so they are made writable before being
  // overwritten.
  if (av_frame_make_writable(frame) < 0) return Fail("out of memory", error);
  const uint8_t* source;
  int stride = width * 4;
  if (keepAlpha) {
    // Codecs with alpha store it straight, as editors expect.
    straight = FromHostPixels(hostPixels, width, height).rgba;
    source = straight.data();
  } else {
    // Premultiplied colour is the picture laid over black; the rows are read bottom-up.
    source = hostPixels.data() + static_cast<size_t>(height - 1) * width * 4;
    stride = -stride;
  }
  // Fail returns false, so this is true only when every row converted.
  return sws_scale(scaler, &source, &stride, 0, height, frame->data, frame->linesize) == height ||
         Fail("cannot convert a frame", error);
}

bool VideoWriter::Write(const std::vector<uint8_t>& hostPixels, int64_t pts, std::string& error) {
  // The frame must hold exactly width × height × 4 bytes.
  if (hostPixels.size() != static_cast<size_t>(width) * height * 4) return Fail("a frame of the wrong size", error);
  if (!Convert(hostPixels, error)) return false;
  // Encoders need time stamps that rise.
  if (anyFrame && pts <= lastPts) pts = lastPts + 1;
  frame->pts = lastPts = pts;
  anyFrame = true;
  const int r = avcodec_send_frame(encoder, frame);
  if (r < 0) return Fail(AvErrorText(r), error);
  return Mux(error);
}

// Stops on EAGAIN (the encoder needs more input) or EOF (after the flush). Packets are rescaled to
// the stream's time base because the muxer may change that base when it writes the header.
bool VideoWriter::Mux(std::string& error) {
  while (true) {
    int r = avcodec_receive_packet(encoder, packet);
    if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return true;
    if (r < 0) return Fail(AvErrorText(r), error);
    av_packet_rescale_ts(packet, encoder->time_base, video->time_base);
    packet->stream_index = video->index;
    r = av_interleaved_write_frame(muxer, packet);
    if (r < 0) return Fail(AvErrorText(r), error);
  }
}

// Without an audio stream, packets are accepted and ignored. pos is reset because the byte
// position refers to the input file.
bool VideoWriter::WriteAudio(AVPacket* p, Rational timeBase, std::string& error) {
  if (!audio) return true;
  av_packet_rescale_ts(p, ToAv(timeBase), audio->time_base);
  p->stream_index = audio->index;
  p->pos = -1;
  const int r = av_interleaved_write_frame(muxer, p);
  return r >= 0 || Fail(AvErrorText(r), error);
}

// The steps run in order: flush, drain, trailer, write-error check, close, and then rename. When
// no frame was rendered it fails before any of them and the temporary file is not committed.
bool VideoWriter::Finish(std::string& error) {
  if (!anyFrame) return Fail("no frame was rendered", error);
  int r = avcodec_send_frame(encoder, nullptr);
  if (r < 0) return Fail(AvErrorText(r), error);
  if (!Mux(error)) return false;
  if ((r = av_write_trailer(muxer)) < 0) return Fail(AvErrorText(r), error);
  // Catches write errors the trailer call did not report.
  if (muxer->pb->error < 0) return Fail(AvErrorText(muxer->pb->error), error);
  if ((r = avio_closep(&muxer->pb)) < 0) return Fail(AvErrorText(r), error);
  return file.Commit(error);
}

}  // namespace zolfx
