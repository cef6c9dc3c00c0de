// zolfx detect: the face detector alone, one JSON line per picture.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "CaptureScaling.h"
#include "CommandLine.h"
#include "Commands.h"
#include "DetectionMapping.h"
#include "DetectionSize.h"
#include "FaceDetectCnn.h"
#include "Image.h"

namespace zolfx {
namespace {

std::string JsonString(const std::string& text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof(escaped), "\\u%04x", c);
      out += escaped;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

// Every face after the first is preceded by a comma, which keeps the "faces" array valid JSON.
void PrintFace(const zol::FrameFace& f, bool first) {
  std::printf(
      "%s{\"score\":%.2f,\"box\":[%.4f,%.4f,%.4f,%.4f],\"eye1\":[%.4f,%.4f],\"eye2\":[%.4f,%.4f],"
      "\"nose\":[%.4f,%.4f],\"mouth\":[%.4f,%.4f]}",
      first ? "" : ",", f.score, f.x0, f.y0, f.x1, f.y1, f.eye1X, f.eye1Y, f.eye2X, f.eye2Y, f.noseX, f.noseY, f.mouthX,
      f.mouthY);
}

}  // namespace

int RunDetect(int argc, char** argv) {
  CommandLine cl(argc, argv, 2, {"detection"}, {});
  std::string error;
  auto fail = [](const std::string& message, int code) {
    std::fprintf(stderr, "zolfx detect: %s\n", message.c_str());
    return code;
  };
  // Exit code 2 is for wrong usage; a picture that cannot be loaded gives 1.
  if (!cl.Ok(error)) return fail(error, 2);
  if (cl.Positional().empty()) return fail("name at least one picture", 2);
  const std::string detectionText = cl.Get("detection", "1");
  // Accepts exactly one digit character below '0' + kDetectionSizes, so "01" and "10" are refused.
  if (detectionText.size() != 1 || detectionText[0] < '0' || detectionText[0] >= '0' + zol::kDetectionSizes)
    return fail("--detection takes 0, 1, 2, 3 or 4", 2);
  const int detection = detectionText[0] - '0';

  std::vector<unsigned char> result(kFaceDetectResultBytes);
  // The first call loads the network; keep that out of the timings.
  std::vector<unsigned char> blank(64 * 64 * 3);
  // The warm-up uses a blank 64×64 BGR buffer with a row stride of 64 * 3.
  facedetect_cnn(result.data(), blank.data(), 64, 64, 64 * 3);
  int status = 0;
  std::vector<uint8_t> bgr;
  for (const std::string& path : cl.Positional()) {
    Image image;
    if (!LoadImage(path, image, error)) {
      fail(error, 1);
      // One bad picture sets the exit status but the remaining pictures are still processed.
      status = 1;
      continue;
    }
    // What the plug-in's worker would get from a frame of this picture's size.
    int w = 0, h = 0;
    zol::DetectionCaptureSize(image.width, image.height, detection, w, h);
    // Fills `bgr` at the detection size; the buffer is reused from one picture to the next.
    zol::ScaleLikeCapture(image.rgba.data(), image.width, image.height, w, h, bgr);
    const auto start = std::chrono::steady_clock::now();
    // Only the detector call is timed; loading and scaling are not included in "ms".
    const int* count = facedetect_cnn(result.data(), bgr.data(), w, h, w * 3);
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    std::printf("{\"image\":%s,\"width\":%d,\"height\":%d,\"ms\":%.1f,\"faces\":[", JsonString(path).c_str(), w, h, ms);
    // A null count is treated as no faces.
    for (int i = 0; count && i < *count; ++i) {
      int16_t record[kFaceDetectRecordShorts];
      // Records begin after a 4-byte header in the result buffer, each kFaceDetectRecordShorts
      // 16-bit values long; each one is copied out before conversion.
      std::copy_n(reinterpret_cast<const int16_t*>(result.data() + 4) + i * kFaceDetectRecordShorts,
                  kFaceDetectRecordShorts, record);
      // Converted with the detection size w×h, so the printed coordinates refer to the scaled
      // frame, whose width and height are printed alongside.
      PrintFace(zol::ToFrameCoordinates(record, w, h), i == 0);
    }
    std::printf("]}\n");
    // Flushed after each picture so every JSON line appears as soon as that picture is done.
    std::fflush(stdout);
  }
  return status;
}

}  // namespace zolfx
