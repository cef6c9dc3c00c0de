/*
 * Open records the frame size and prepares the output file, and Write keeps only the latest frame,
 * ignoring its timestamp. Finish turns that frame back into a straight-alpha picture, encodes it
 * as PNG and commits it, and fails if no frame arrived.
 */
#include "PictureSink.h"

namespace zolfx {

bool PictureSink::Open(const std::string& path, int w, int h, std::string& error) {
  width = w;
  height = h;
  return file.Prepare(path, error);
}

bool PictureSink::Write(const std::vector<uint8_t>& hostPixels, int64_t, std::string&) {
  last = hostPixels;
  return true;
}

bool PictureSink::Finish(std::string& error) {
  if (last.empty()) {
    error = "cannot write " + file.Path() + ": no frame was rendered";
    return false;
  }
  const std::vector<uint8_t> png = EncodePng(FromHostPixels(last, width, height));
  if (png.empty()) {
    error = "cannot write " + file.Path() + ": the picture cannot be encoded";
    return false;
  }
  return file.Write(png.data(), png.size(), error) && file.Commit(error);
}

}  // namespace zolfx
