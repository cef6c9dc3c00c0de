/*
 * Writes and inspects small test clips with FFmpeg directly. MakeClip allocates a Matroska muxer
 * and opens an FFV1 video encoder, plus an AAC encoder when audio is wanted, through Writer::Open.
 * It then writes the header, encodes every frame as BGRA and, when asked, a sine tone of the same
 * length, flushing each encoder before the trailer. Writer owns the FFmpeg objects and frees them
 * on any return, so each failure path just returns false. ProbeClip reports codecs, size, rate and
 * packet counts without decoding, and ReadClip decodes through zolfx's own source.
 */
#include "TestClips.h"

#include <gtest/gtest.h>

#include <cmath>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/pixdesc.h>
}

#include "FrameSource.h"

namespace zoltest {
namespace {

// Audio rate in Hz. It is also the audio encoder's time base, so audio pts count samples.
constexpr int kSampleRate = 48000;

struct Writer {
  AVFormatContext* muxer = nullptr;
  AVCodecContext* video = nullptr;
  AVCodecContext* audio = nullptr;
  AVStream* videoStream = nullptr;
  AVStream* audioStream = nullptr;
  AVFrame* frame = nullptr;
  AVPacket* packet = nullptr;

  // Closes the output file before freeing the muxer. Each free call accepts a null pointer, so a
  // Writer abandoned at any step frees only what was made.
  ~Writer() {
    if (muxer && muxer->pb) avio_closep(&muxer->pb);
    avformat_free_context(muxer);
    avcodec_free_context(&video);
    avcodec_free_context(&audio);
    av_frame_free(&frame);
    av_packet_free(&packet);
  }

  // `configure` sets codec options from `user` before the codec is opened. The global-header flag
  // must be set before avcodec_open2 so that the encoder puts its setup data into extradata.
  // Returns null when the encoder is absent or will not open.
  AVCodecContext* Open(const char* name, AVStream*& stream, void (*configure)(AVCodecContext*, void*), void* user) {
    const AVCodec* codec = avcodec_find_encoder_by_name(name);
    if (!codec) return nullptr;
    AVCodecContext* c = avcodec_alloc_context3(codec);
    configure(c, user);
    if (muxer->oformat->flags & AVFMT_GLOBALHEADER) c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    stream = avformat_new_stream(muxer, nullptr);
    if (avcodec_open2(c, codec, nullptr) < 0 || avcodec_parameters_from_context(stream->codecpar, c) < 0) {
      avcodec_free_context(&c);
      return nullptr;
    }
    // The muxer may replace the stream's time base when the header is written, which is why Send
    // rescales each packet from the codec's base to the stream's.
    stream->time_base = c->time_base;
    return c;
  }

  // A null frame puts the encoder into drain mode. One frame can yield no packets or several, so
  // the loop takes packets until receive reports none left.
  bool Send(AVCodecContext* c, AVStream* stream, AVFrame* f) {
    if (avcodec_send_frame(c, f) < 0) return false;
    while (avcodec_receive_packet(c, packet) >= 0) {
      av_packet_rescale_ts(packet, c->time_base, stream->time_base);
      packet->stream_index = stream->index;
      if (av_interleaved_write_frame(muxer, packet) < 0) return false;
    }
    return true;
  }
};

struct VideoSettings {
  int width, height, fps;
};

void ConfigureVideo(AVCodecContext* c, void* user) {
  const auto* s = static_cast<const VideoSettings*>(user);
  c->width = s->width;
  c->height = s->height;
  c->pix_fmt = AV_PIX_FMT_BGRA;
  // Video pts count frames: frame i has pts i, and each tick lasts 1/fps seconds.
  c->time_base = AVRational{1, s->fps};
  c->framerate = AVRational{s->fps, 1};
}

void ConfigureAudio(AVCodecContext* c, void*) {
  c->sample_fmt = AV_SAMPLE_FMT_FLTP;
  c->sample_rate = kSampleRate;
  av_channel_layout_default(&c->ch_layout, 2);
  c->bit_rate = 128000;
  c->time_base = AVRational{1, kSampleRate};
}

bool WriteVideo(Writer& w, const std::vector<zolfx::Image>& frames) {
  for (size_t i = 0; i < frames.size(); ++i) {
    av_frame_unref(w.frame);
    w.frame->format = AV_PIX_FMT_BGRA;
    w.frame->width = frames[i].width;
    w.frame->height = frames[i].height;
    // Each frame gets a fresh buffer of its own size. The stream itself was set from frames[0], so
    // all frames must share that size.
    if (av_frame_get_buffer(w.frame, 0) < 0) return false;
    for (int y = 0; y < frames[i].height; ++y)
      for (int x = 0; x < frames[i].width; ++x) {
        const uint8_t* p = frames[i].Pixel(x, y);
        uint8_t* q = w.frame->data[0] + y * w.frame->linesize[0] + x * 4;
        // zolfx images store RGBA, so swapping bytes 0 and 2 gives BGRA. Rows are addressed
        // through linesize, which may be padded beyond width*4.
        q[0] = p[2];
        q[1] = p[1];
        q[2] = p[0];
        q[3] = p[3];
      }
    w.frame->pts = static_cast<int64_t>(i);
    if (!w.Send(w.video, w.videoStream, w.frame)) return false;
  }
  return w.Send(w.video, w.videoStream, nullptr);
}

bool WriteTone(Writer& w, double seconds) {
  // Example: 30 frames at 25 fps give 1.2 s, or 57600 samples. With 1024-sample AAC frames the
  // loop sends 57 frames, and the last one runs past the end.
  const int64_t total = static_cast<int64_t>(seconds * kSampleRate);
  for (int64_t start = 0; start < total; start += w.audio->frame_size) {
    av_frame_unref(w.frame);
    w.frame->format = AV_SAMPLE_FMT_FLTP;
    w.frame->nb_samples = w.audio->frame_size;
    w.frame->sample_rate = kSampleRate;
    av_channel_layout_copy(&w.frame->ch_layout, &w.audio->ch_layout);
    if (av_frame_get_buffer(w.frame, 0) < 0) return false;
    for (int ch = 0; ch < 2; ++ch) {
      auto* samples = reinterpret_cast<float*>(w.frame->data[ch]);
      for (int i = 0; i < w.frame->nb_samples; ++i)
        samples[i] = 0.3f * static_cast<float>(std::sin(2 * M_PI * 440.0 * double(start + i) / kSampleRate));
    }
    w.frame->pts = start;
    if (!w.Send(w.audio, w.audioStream, w.frame)) return false;
  }
  return w.Send(w.audio, w.audioStream, nullptr);
}

}  // namespace

bool MakeClip(const std::string& path, const std::vector<zolfx::Image>& frames, int fps, bool withAudio,
              std::string& error) {
  Writer w;
  error = "cannot make test clip " + path;
  // frames[0] supplies the video size, so an empty list is refused before anything reads it.
  if (frames.empty() || avformat_alloc_output_context2(&w.muxer, nullptr, "matroska", path.c_str()) < 0) return false;
  w.frame = av_frame_alloc();
  w.packet = av_packet_alloc();
  VideoSettings settings{frames[0].width, frames[0].height, fps};
  w.video = w.Open("ffv1", w.videoStream, ConfigureVideo, &settings);
  if (!w.video) return false;
  // The audio encoder is opened only when asked for. A failure here returns with `error` still
  // set.
  if (withAudio && !(w.audio = w.Open("aac", w.audioStream, ConfigureAudio, nullptr))) return false;
  if (avio_open(&w.muxer->pb, path.c_str(), AVIO_FLAG_WRITE) < 0 || avformat_write_header(w.muxer, nullptr) < 0)
    return false;
  if (!WriteVideo(w, frames)) return false;
  // Video is written in full before audio. av_interleaved_write_frame buffers packets and orders
  // them by time across the streams.
  if (withAudio && !WriteTone(w, double(frames.size()) / fps)) return false;
  if (av_write_trailer(w.muxer) < 0) return false;
  error.clear();
  return true;
}

ClipFacts ProbeClip(const std::string& path) {
  ClipFacts facts;
  AVFormatContext* format = nullptr;
  // A file that cannot be opened returns facts with opened false and every count zero.
  if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0) return facts;
  if (avformat_find_stream_info(format, nullptr) >= 0) {
    facts.opened = true;
    const int v = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    const int a = av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (v >= 0) {
      const AVStream* s = format->streams[v];
      facts.videoCodec = avcodec_get_name(s->codecpar->codec_id);
      const char* pf = av_get_pix_fmt_name(static_cast<AVPixelFormat>(s->codecpar->format));
      facts.pixelFormat = pf ? pf : "";
      facts.width = s->codecpar->width;
      facts.height = s->codecpar->height;
      facts.fps = av_q2d(s->avg_frame_rate);
    }
    if (a >= 0) facts.audioCodec = avcodec_get_name(format->streams[a]->codecpar->codec_id);
    AVPacket* packet = av_packet_alloc();
    // Counts packets, not decoded frames. When v or a is negative because the stream is absent, no
    // packet index matches it, so that count stays zero.
    while (av_read_frame(format, packet) >= 0) {
      if (packet->stream_index == v) ++facts.frames;
      if (packet->stream_index == a) ++facts.audioPackets;
      av_packet_unref(packet);
    }
    av_packet_free(&packet);
  }
  avformat_close_input(&format);
  return facts;
}

std::vector<zolfx::Image> ReadClip(const std::string& path) {
  std::vector<zolfx::Image> frames;
  std::string error;
  auto source = zolfx::OpenSource({path, 0, -1, 0}, error);
  EXPECT_TRUE(source) << error;
  zolfx::SourceFrame frame;
  while (source && source->Next(frame, error)) frames.push_back(frame.image);
  EXPECT_EQ(error, "") << path;
  return frames;
}

}  // namespace zoltest
