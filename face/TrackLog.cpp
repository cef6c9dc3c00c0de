/*
 * Writes the packed face uniforms as JSON lines to a file opened for appending: one object per
 * frame, holding a faces array with one object per packed entry.
 */
#include "TrackLog.h"

#include "Environment.h"

void TrackLog::Open() {
  // Closing first lets Open run again without leaking the earlier file; an unset or empty variable
  // leaves the log closed.
  Close();
  const auto path = platform::GetEnv("FX_FACE_TRACKS");
  if (path && !path->empty()) file = std::fopen(path->c_str(), "ab");
}

void TrackLog::Close() {
  if (file) std::fclose(file);
  file = nullptr;
}

void TrackLog::Write(int frame, double hostTime, const FaceUniforms& f) {
  if (!file) return;
  std::fprintf(file, "{\"frame\":%d,\"time\":%.6f,\"faces\":[", frame, hostTime);
  for (int j = 0; j < f.faceCount; ++j) {
    const float* box = &f.faceBox[j * 4];
    const float* info = &f.faceInfo[j * 4];
    const float* eyes = &f.faceEyes[j * 4];
    const float* nm = &f.faceNM[j * 4];
    std::fprintf(file,
                 "%s{\"id\":%d,\"alpha\":%.5f,\"score\":%.4f,\"box\":[%.5f,%.5f,%.5f,%.5f],"
                 "\"eye1\":[%.5f,%.5f],\"eye2\":[%.5f,%.5f],\"nose\":[%.5f,%.5f],\"mouth\":[%.5f,%.5f],\"age\":%.4f}",
                 j ? "," : "", static_cast<int>(info[1]), info[0], info[2], box[0], box[1], box[2], box[3], eyes[0],
                 eyes[1], eyes[2], eyes[3], nm[0], nm[1], nm[2], nm[3], info[3]);
  }
  std::fprintf(file, "]}\n");
  // Flushing each line lets a reader see every frame as soon as it is written.
  std::fflush(file);
}
