#include "SequenceSink.h"

#include "OutputFile.h"

namespace zolfx {

bool SequenceSink::Open(const std::string& text, int w, int h, std::string& error) {
  width = w;
  height = h;
  if (!FramePattern::Parse(text, pattern, error)) return false;
  // Checks that the folder takes files before the first frame is rendered.
  OutputFile probe;
  return probe.Prepare(pattern.Name(next), error);
}

bool SequenceSink::Write(const std::vector<uint8_t>& hostPixels, int64_t, std::string& error) {
  return SavePng(pattern.Name(next++), FromHostPixels(hostPixels, width, height), error);
}

bool SequenceSink::Finish(std::string&) {
  return true;
}

}  // namespace zolfx
