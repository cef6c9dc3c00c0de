#pragma once
// Clips for the video tests, written and probed with FFmpeg's libraries directly (not through
// zolfx), so the tests check zolfx's reading and writing against an independent party.
#include <string>
#include <vector>

#include "Image.h"

namespace zoltest {

// Writes `frames` (all of one size) as lossless FFV1 in Matroska at `fps` frames a second, with a
// 440 Hz AAC tone of the same length when `withAudio`. False with `error` set on failure.
bool MakeClip(const std::string& path, const std::vector<zolfx::Image>& frames, int fps, bool withAudio,
              std::string& error);

struct ClipFacts {
  bool opened = false;
  std::string videoCodec, pixelFormat, audioCodec;  // FFmpeg's names; audioCodec empty without audio
  int width = 0, height = 0;
  double fps = 0;        // the video stream's average rate
  long long frames = 0;  // video packets in the file
  long long audioPackets = 0;
};
ClipFacts ProbeClip(const std::string& path);

// Every frame of a clip, decoded through zolfx's own reader.
std::vector<zolfx::Image> ReadClip(const std::string& path);

}  // namespace zoltest
