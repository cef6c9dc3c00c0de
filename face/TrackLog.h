#pragma once
// Exports the tracked faces as the shader receives them, one JSON line per frame, into the file
// named by the environment variable "FX_FACE_TRACKS" (read when the instance's GL side starts).
// Hosts and tests use it to see the tracks; without the variable it does nothing.
#include <cstdio>

#include "FaceUniforms.h"

class TrackLog {
 public:
  TrackLog() = default;
  ~TrackLog() { Close(); }
  TrackLog(const TrackLog&) = delete;
  TrackLog& operator=(const TrackLog&) = delete;

  void Open();
  void Close();
  // One line: the frame number, the host time it was rendered at, and the faces.
  void Write(int frame, double hostTime, const FaceUniforms& faces);

 private:
  std::FILE* file = nullptr;
};
