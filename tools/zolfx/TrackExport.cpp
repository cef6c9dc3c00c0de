/*
 * Checks the temporary track file by counting its newline characters: it passes only with exactly
 * one line per frame and a final newline. A file that is empty or cannot be opened counts as no
 * tracks and gets its own message.
 */
#include "TrackExport.h"

#include <fstream>

namespace zolfx {

bool TrackExport::Check(long long frames, std::string& error) const {
  std::ifstream in(file.TempPath(), std::ios::binary);
  long long lines = 0;
  char last = '\n';
  for (char c; in.get(c); last = c)
    if (c == '\n') ++lines;
  if (lines == frames && last == '\n') return true;
  error = lines == 0 && last == '\n'
              ? "the plug-in wrote no tracks (only plug-ins that read FX_FACE_TRACKS export them)"
              : "cannot write " + file.Path() + ": " + std::to_string(lines) + " of " + std::to_string(frames) +
                    " track lines arrived (is the disk full?)";
  return false;
}

}  // namespace zolfx
