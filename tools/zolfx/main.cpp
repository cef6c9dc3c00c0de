// zolfx: a headless FFGL 2 host for rendering the effect offline and for tests.
#include <cstdio>
#include <cstring>

#include "Commands.h"

namespace {
void Usage() {
  std::fprintf(stderr,
               "usage: zolfx <command> [options]\n"
               "  info   [--plugin PATH]                      identity and parameters as the host sees them\n"
               "  render --in IMAGE --out PNG [--set NAME=VALUE]... [--size WxH] [--frames N] [--fps F]\n"
               "         [--tracks FILE] [--async] [--plugin PATH]  render a picture through the effect\n"
               "  detect IMAGE... [--detection N]             the face detector alone, one JSON line per picture\n"
               "  gallery [--in IMAGE] [--out PNG] [--width W] every style of the effect in one captioned grid\n");
}
}  // namespace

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
  std::fprintf(stderr, "zolfx: unknown command '%s'\n", command);
  Usage();
  return 2;
}
