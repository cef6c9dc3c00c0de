#pragma once
// The face tracks of a render: the plug-in writes one line per frame into a temporary file named
// by "FX_FACE_TRACKS"; the file is checked and put under the asked-for name at the end.
#include <string>

#include "OutputFile.h"

namespace zolfx {

class TrackExport {
 public:
  bool Prepare(const std::string& path, std::string& error) { return file.Prepare(path, error); }
  bool Prepared() const { return file.Prepared(); }
  const std::string& TempPath() const { return file.TempPath(); }
  // True when the plug-in wrote one complete line for each of `frames` frames.
  bool Check(long long frames, std::string& error) const;
  bool Commit(std::string& error) { return file.Commit(error); }

 private:
  OutputFile file;
};

}  // namespace zolfx
