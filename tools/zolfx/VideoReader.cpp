/*
 * Decodes the best video stream of a local file into RGBA frames at the output size, and queues
 * packets of the matching audio stream so they are handed on in step with the frames. Open checks
 * the file, limits FFmpeg to the listed containers and the file protocol, opens the decoder, works
 * out rate, time base and frame count, and seeks when a start is set. Read takes frames from
 * Decode directly or through ReadConverted, which repeats or drops them to a fixed rate. Decode
 * drives Demux, which feeds video packets to the decoder and audio packets to the queue; Drain
 * reads on afterwards to release the audio that is left.
 */
#include "VideoReader.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

#include "LibAv.h"

namespace zolfx {
namespace {

// Only AVERROR_INVALIDDATA gets a plain message; every other code keeps FFmpeg's own text.
std::string DecodeFailure(int code) {
  return code == AVERROR_INVALIDDATA ? "the file is damaged or cut short" : "cannot decode: " + AvErrorText(code);
}

// Containers a clip comes in. Demuxers that follow references to other files or addresses
// (playlists, concat lists) are not among them, and only the file protocol is allowed.
constexpr const char* kContainers =
    "mov,mp4,m4a,3gp,3g2,mj2,matroska,webm,avi,mpegts,mpeg,flv,gif,ogg,mxf,nut,h264,hevc,m4v,mjpeg,asf,"
    "yuv4mpegpipe,webp_pipe,png_pipe,jpeg_pipe";

// More audio packets than this waiting for their frames means the file interleaves badly: they
// are handed on at once rather than held.
constexpr size_t kMaxQueuedAudio = 4096;

}  // namespace

// The FFmpeg free functions accept null and null the pointer they are given, so a reader whose
// Open failed part way is torn down the same way.
VideoReader::~VideoReader() {
  for (AVPacket* p : audioQueue) av_packet_free(&p);
  sws_freeContext(scaler);
  av_frame_free(&picture);
  av_packet_free(&packet);
  avcodec_free_context(&decoder);
  avformat_close_input(&format);
}

std::string VideoReader::Fail(const std::string& why) const {
  return "cannot read video " + path + ": " + why;
}

// The stat checks run before FFmpeg sees the path, so a missing, non-regular or empty file each
// gets its own message.
bool VideoReader::Open(const std::string& file, double startSeconds, double fps, std::string& error) {
  path = file;
  start = startSeconds;
  convertFps = fps;
  QuietFfmpegLog();
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return error = Fail(std::strerror(errno)), false;
  if (!S_ISREG(st.st_mode)) return error = Fail("not a file"), false;
  if (st.st_size == 0) return error = Fail("the file is empty"), false;

  format = avformat_alloc_context();
  packet = av_packet_alloc();
  picture = av_frame_alloc();
  if (!format || !packet || !picture) return error = Fail("out of memory"), false;
  // The whitelist has to be on the context before avformat_open_input; it is copied with av_strdup
  // because the context frees it.
  format->format_whitelist = av_strdup(kContainers);
  AVDictionary* options = nullptr;
  av_dict_set(&options, "protocol_whitelist", "file", 0);
  // "file:" keeps a colon in the name from being read as a protocol.
  int r = avformat_open_input(&format, ("file:" + path).c_str(), nullptr, &options);
  // Frees whatever options avformat_open_input did not use.
  av_dict_free(&options);
  if (r < 0)
    return error = Fail(r == AVERROR_INVALIDDATA ? "not a video zolfx reads, or a damaged one" : AvErrorText(r)), false;
  if ((r = avformat_find_stream_info(format, nullptr)) < 0) return error = Fail(AvErrorText(r)), false;
  videoIndex = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  if (videoIndex < 0) return error = Fail("it has no video stream"), false;
  // The audio stream is the one FFmpeg relates to the chosen video stream; -1 when there is none.
  audioIndex = av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, videoIndex, nullptr, 0);
  if (!OpenDecoder(error)) return false;

  AVStream* stream = format->streams[videoIndex];
  const AVRational rate = av_guess_frame_rate(format, stream, nullptr);
  // A guessed rate with a zero or negative part falls back to 25 fps, which gives the default
  // frameDuration of 0.04 s.
  info.frameRate = rate.num > 0 && rate.den > 0 ? FromAv(rate) : Rational{25, 1};
  frameDuration = 1.0 / info.frameRate.Value();
  info.timeBase = FromAv(stream->time_base);
  origin = stream->start_time != AV_NOPTS_VALUE ? stream->start_time * av_q2d(stream->time_base) : 0.0;
  indexedFrames = stream->nb_frames > 0 ? stream->nb_frames : 0;
  const double duration = stream->duration != AV_NOPTS_VALUE   ? stream->duration * av_q2d(stream->time_base)
                          : format->duration != AV_NOPTS_VALUE ? format->duration / double(AV_TIME_BASE)
                                                               : -1.0;
  if (convertFps > 0) {
    info.frameRate = RateOf(convertFps);
    info.timeBase = {info.frameRate.den, info.frameRate.num};
    // The frame count uses the conversion rate when there is one: 10 s of video from start 2 at 30
    // fps gives llround(8 × 30) = 240. A start past the end clamps to 0. The index count is used
    // only when reading from the beginning. Without any duration the count is left alone.
    if (duration > 0) info.frameCount = std::max(0LL, std::llround((duration - start) * convertFps));
  } else if (indexedFrames > 0 && start <= 0) {
    info.frameCount = indexedFrames;
  } else if (duration > 0) {
    info.frameCount = std::max(0LL, std::llround((duration - start) * info.frameRate.Value()));
  }
  // Seeks only for a positive start; otherwise decoding begins at the first packet.
  if (start > 0) SeekToStart();
  return true;
}

bool VideoReader::OpenDecoder(std::string& error) {
  const AVCodecParameters* par = format->streams[videoIndex]->codecpar;
  if (par->width <= 0 || par->height <= 0) return error = Fail("the video has no picture size"), false;
  // The product is taken in long long so that large sides cannot overflow int before the check.
  if (static_cast<long long>(par->width) * par->height > kMaxPicturePixels)
    return error = Fail(std::to_string(par->width) + "x" + std::to_string(par->height) +
                        " is more than the picture size zolfx reads"),
           false;
  const AVCodec* codec = avcodec_find_decoder(par->codec_id);
  if (!codec) return error = Fail(std::string("no decoder for ") + avcodec_get_name(par->codec_id)), false;
  decoder = avcodec_alloc_context3(codec);
  if (!decoder) return error = Fail("out of memory"), false;
  int r = avcodec_parameters_to_context(decoder, par);
  if (r >= 0) r = avcodec_open2(decoder, codec, nullptr);
  if (r < 0) return error = Fail(AvErrorText(r)), false;
  // info's size comes from FitInside with kMaxPictureSide, not straight from the stream.
  FitInside(par->width, par->height, kMaxPictureSide, info.width, info.height);
  return true;
}

void VideoReader::SeekToStart() {
  AVStream* stream = format->streams[videoIndex];
  // The target is in stream ticks: start 5 s, origin 0.5 s and a 1/90000 time base give 495000.
  const int64_t target = std::llround((start + origin) / av_q2d(stream->time_base));
  // Lands on the key frame before the start; Decode drops the frames up to it.
  if (av_seek_frame(format, videoIndex, target, AVSEEK_FLAG_BACKWARD) >= 0) avcodec_flush_buffers(decoder);
}

const AVStream* VideoReader::AudioStream() const {
  return audioIndex >= 0 ? format->streams[audioIndex] : nullptr;
}

// A frame's time is measured from the stream origin in seconds, and a missing stamp counts as one
// frame after the last. For example, with the last frame at 1.0 s and frames of 0.04 s, a stamp of
// 0.98 becomes 1.04.
double VideoReader::FrameTime(const AVFrame* frame) {
  const int64_t ts = frame->best_effort_timestamp;
  const double t =
      ts == AV_NOPTS_VALUE ? lastTime + frameDuration : ts * av_q2d(format->streams[videoIndex]->time_base) - origin;
  // Frames must move forward in time; a stamp that does not is put one frame on.
  return lastTime >= 0 && t <= lastTime ? lastTime + frameDuration : t;
}

// The shared packet is unreferenced after each use. Audio packets are queued only when an audio
// callback is set; packets of other streams are skipped.
bool VideoReader::Demux(bool& ended, std::string& error) {
  ended = false;
  const int r = av_read_frame(format, packet);
  if (r == AVERROR_EOF) {
    ended = true;
    return true;
  }
  if (r < 0) return error = Fail(DecodeFailure(r)), false;
  bool ok = true;
  if (packet->stream_index == videoIndex) {
    const int s = avcodec_send_packet(decoder, packet);
    // EAGAIN from the decoder is not reported as a failure.
    if (s < 0 && s != AVERROR(EAGAIN)) ok = (error = Fail(DecodeFailure(s)), false);
  } else if (packet->stream_index == audioIndex && audio) {
    ok = QueueAudio(error);
  }
  av_packet_unref(packet);
  return ok;
}

// Loops until a frame comes out. On EAGAIN it demuxes one more packet. At the end of the file it
// sends a null packet to flush the decoder; after that, `flushed` turns any further EAGAIN into an
// error instead of an endless loop. Reaching the end returns false with `error` left empty.
bool VideoReader::Decode(SourceFrame& frame, std::string& error) {
  while (!decoderEnded) {
    const int r = avcodec_receive_frame(decoder, picture);
    if (r == AVERROR_EOF) {
      decoderEnded = true;
      break;
    }
    if (r >= 0) {
      ++decoded;
      const double t = FrameTime(picture);
      lastTime = t;
      // Frames before the start (decoded from the key frame the seek landed on) are dropped.
      if (t < start - frameDuration / 2) {
        av_frame_unref(picture);
        continue;
      }
      if (outputOrigin < 0) outputOrigin = t;
      frame.time = t;
      // pts is measured from the first frame handed out, in output time-base ticks: 0.5 s with a
      // 1/12800 time base gives 6400.
      frame.pts = std::llround((t - outputOrigin) / av_q2d(ToAv(info.timeBase)));
      const bool ok = Convert(picture, frame.image, error);
      av_frame_unref(picture);
      // The audio is released up to the end of this frame.
      return ok && ForwardAudio(t + frameDuration, error);
    }
    if (r != AVERROR(EAGAIN)) return error = Fail(DecodeFailure(r)), false;
    if (flushed) return error = Fail("the decoder stalled"), false;
    bool ended = false;
    if (!Demux(ended, error)) return false;
    if (ended) {
      avcodec_send_packet(decoder, nullptr);
      flushed = true;
    }
  }
  // A container index that promises more frames than came out means the file was cut short.
  if (indexedFrames > 0 && start <= 0 && decoded < indexedFrames * 9 / 10)
    return error = Fail("it ends after " + std::to_string(decoded) + " of its " + std::to_string(indexedFrames) +
                        " frames (the file is cut short)"),
           false;
  return false;
}

// Aims at the output time for frame `outputIndex`, measured from the first frame out, or from
// `start` before any frame has come out. It keeps `current`, the newest input frame not after the
// target, and `lookahead`, the next one. So 25 fps input converted to 50 hands out each input
// frame twice, and 50 to 25 skips every other one.
bool VideoReader::ReadConverted(SourceFrame& frame, std::string& error) {
  const double target = (outputOrigin < 0 ? start : outputOrigin) + outputIndex / convertFps;
  // Advance to the last input frame at or before the target time.
  while (true) {
    if (!haveLookahead) {
      if (!Decode(lookahead, error)) {
        // False with an empty error is the normal end of the input; the last `current` frame may
        // still be handed out.
        if (!error.empty()) return false;
        break;
      }
      haveLookahead = true;
    }
    // The 1e-6 margin absorbs rounding in target and frame times.
    if (haveCurrent && lookahead.time > target + 1e-6) break;
    std::swap(current, lookahead);
    haveCurrent = true;
    haveLookahead = false;
  }
  // After the input ends, `current` is repeated only while the target still falls inside that
  // frame's duration.
  if (!haveCurrent || (!haveLookahead && target >= current.time + frameDuration - 1e-6)) return false;
  frame.image = current.image;
  frame.time = target;
  frame.pts = outputIndex++;
  return true;
}

bool VideoReader::Read(SourceFrame& frame, std::string& error) {
  return convertFps > 0 ? ReadConverted(frame, error) : Decode(frame, error);
}

// sws_getCachedContext reuses the scaler while sizes and formats stay the same. Shrinking uses
// area averaging and enlarging uses bicubic.
bool VideoReader::Convert(const AVFrame* frame, Image& image, std::string& error) {
  const AVPixelFormat source = static_cast<AVPixelFormat>(frame->format);
  const bool shrinks = outWidth < frame->width || outHeight < frame->height;
  scaler = sws_getCachedContext(scaler, frame->width, frame->height, source, outWidth, outHeight, AV_PIX_FMT_RGBA,
                                (shrinks ? SWS_AREA : SWS_BICUBIC) | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT, nullptr,
                                nullptr, nullptr);
  if (!scaler) return error = Fail(std::string("cannot convert ") + av_get_pix_fmt_name(source) + " pictures"), false;
  // Untagged pictures follow the usual rule: BT.709 from 720 lines up, BT.601 below.
  const bool hd =
      frame->colorspace == AVCOL_SPC_BT709 || (frame->colorspace == AVCOL_SPC_UNSPECIFIED && frame->height >= 720);
  const int* coefficients = sws_getCoefficients(hd ? SWS_CS_ITU709 : SWS_CS_DEFAULT);
  // The input range is full only when the frame is tagged JPEG range; the RGBA output is always
  // full range. Brightness 0 and contrast and saturation of 1 << 16 (1.0 in 16.16 fixed point)
  // leave the picture as it is.
  sws_setColorspaceDetails(scaler, coefficients, frame->color_range == AVCOL_RANGE_JPEG, coefficients, 1, 0, 1 << 16,
                           1 << 16);
  image.width = outWidth;
  image.height = outHeight;
  // Tightly packed RGBA, so the stride is width × 4.
  image.rgba.resize(static_cast<size_t>(outWidth) * outHeight * 4);
  uint8_t* planes[4] = {image.rgba.data(), nullptr, nullptr, nullptr};
  const int strides[4] = {outWidth * 4, 0, 0, 0};
  // sws_scale returns the number of output rows; any other count is a failure.
  if (sws_scale(scaler, frame->data, frame->linesize, 0, frame->height, planes, strides) != outHeight)
    return error = Fail("cannot convert a frame"), false;
  return true;
}

// The packet is cloned because the shared packet is unreferenced after Demux. When the queue
// overflows, the whole queue is released at once; before any frame is out, that drops it.
bool VideoReader::QueueAudio(std::string& error) {
  AVPacket* copy = av_packet_clone(packet);
  if (!copy) return error = Fail("out of memory"), false;
  audioQueue.push_back(copy);
  if (audioQueue.size() > kMaxQueuedAudio) return ForwardAudio(1e300, error);
  return true;
}

// Hands on the queued audio packets that start before `untilSeconds` (input time), stamped on the
// output's time line. Packets from before the first frame are dropped.
bool VideoReader::ForwardAudio(double untilSeconds, std::string& error) {
  if (audioIndex < 0 || !audio) return true;
  const AVStream* stream = format->streams[audioIndex];
  const double tb = av_q2d(stream->time_base);
  while (!audioQueue.empty()) {
    AVPacket* p = audioQueue.front();
    // A packet without pts gets -1e300, so it always leaves the queue and is always dropped.
    const double t = p->pts == AV_NOPTS_VALUE ? -1e300 : p->pts * tb - origin;
    if (t >= untilSeconds) break;
    audioQueue.pop_front();
    bool ok = true;
    if (outputOrigin >= 0 && t >= outputOrigin - 1e-9) {
      // The shift is in audio ticks, so the packet at the first frame's time gets pts near 0: a
      // 1/48000 time base, origin 0 and first frame at 2.0 s give 96000.
      const int64_t shift = std::llround(outputOrigin / tb + origin / tb);
      p->pts -= shift;
      if (p->dts != AV_NOPTS_VALUE) p->dts -= shift;
      ok = audio(p, FromAv(stream->time_base), error);
    }
    // Every packet taken off the queue is freed here, whether it was forwarded or dropped.
    av_packet_free(&p);
    if (!ok) return false;
  }
  return true;
}

bool VideoReader::Drain(std::string& error) {
  if (audioIndex < 0 || !audio || outputOrigin < 0) return true;
  // The end is the next output time when converting, otherwise the end of the last decoded frame.
  const double end = convertFps > 0 ? outputOrigin + outputIndex / convertFps : lastTime + frameDuration;
  const double tb = av_q2d(format->streams[audioIndex]->time_base);
  auto queuedUntil = [&] { return audioQueue.empty() ? -1e300 : audioQueue.back()->pts * tb - origin; };
  // Reads on until the audio has passed the end of the last frame, or the file ends.
  while (queuedUntil() < end && audioQueue.size() <= kMaxQueuedAudio && av_read_frame(format, packet) >= 0) {
    if (packet->stream_index == audioIndex)
      if (AVPacket* copy = av_packet_clone(packet)) audioQueue.push_back(copy);
    av_packet_unref(packet);
  }
  return ForwardAudio(end, error);
}

}  // namespace zolfx
