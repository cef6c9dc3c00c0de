// zolfx: a headless FFGL 2 host for rendering the effect offline and for tests.
#include <cstdio>
#include <cstring>

#include "Commands.h"

namespace {
// Goes to stderr; each %% prints a single %.
void Usage() {
  std::fprintf(
      stderr,
      "usage: zolfx <command> [options]\n"
      "  info    [--plugin PATH]      identity and parameters as the host sees them\n"
      "  render  --in INPUT --out OUTPUT [--set NAME=VALUE]... [--size WxH] [--frames N] [--start S] [--fps F]\n"
      "          [--codec C] [--tracks FILE] [--in2 INPUT] [--async] [--bypass] [--plugin PATH]\n"
      "          INPUT: a picture, a numbered sequence (in/%%04d.png) or a video; OUTPUT: .png, out/%%05d.png,\n"
      "          .mp4 (H.264), .mov (ProRes 4444 with alpha), .mkv (FFV1), .webp; --codec hap|hap_alpha|hap_q for "
      ".mov\n"
      "  detect  IMAGE... [--detection N]   the face detector alone, one JSON line per picture\n"
      "  gallery [--in IMAGE] [--out PNG] [--width W]   every style of the effect in one captioned grid\n"
      "  clip    --in IMAGE --out CLIP [--size WxH] [--seconds S] [--fps F] [--zoom Z] [--focus X,Y]\n"
      "          a pan and zoom over a still picture, as a video or a numbered sequence\n");
}
}  // namespace

// With no command it prints the usage and exits with 2, and --help or -h exits with 0. Otherwise
// the first argument must match a command name exactly, and that command gets the whole argv. An
// unknown command gets a message, the usage, and exit code 2.
int main(int argc, char** argv) {
  if (argc < 2 || !std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "-h")) {
    Usage();
    return argc < 2 ? 2 : 0;
  }
  const char* command = argv[1];
  if (!std::strcmp(command, "info")) return zolfx::RunInfo(argc, argv);
  if (!std::strcmp(command, "render")) return zolfx::RunRender(argc, argv);
  if (!std::strcmp(command, "detect")) return zolfx::RunDetect(argc, argv);
  if (!std::strcmp(command, "gallery")) return zolfx::RunGallery(argc, argv);
  if (!std::strcmp(command, "clip")) return zolfx::RunClip(argc, argv);
  std::fprintf(stderr, "zolfx: unknown command '%s'\n", command);
  Usage();
  return 2;
}
