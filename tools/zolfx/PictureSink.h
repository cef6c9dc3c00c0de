#pragma once
#include "FrameSink.h"
#include "OutputFile.h"

namespace zolfx {

// One PNG picture: the last frame rendered, written when the render finishes.
class PictureSink : public FrameSink {
 public:
  bool Open(const std::string& path, int width, int height, std::string& error);
  bool Write(const std::vector<uint8_t>& hostPixels, int64_t pts, std::string& error) override;
  bool Finish(std::string& error) override;

 private:
  OutputFile file;
  std::vector<uint8_t> last;
  int width = 0, height = 0;
};

}  // namespace zolfx
