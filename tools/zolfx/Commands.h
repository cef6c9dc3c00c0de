#pragma once

namespace zolfx {

// Each command returns the process exit code.
int RunInfo(int argc, char** argv);
int RunRender(int argc, char** argv);
int RunDetect(int argc, char** argv);
int RunGallery(int argc, char** argv);
int RunClip(int argc, char** argv);

}  // namespace zolfx
