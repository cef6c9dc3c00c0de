#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "CommandLine.h"
#include "Commands.h"
#include "EglContext.h"
#include "Image.h"
#include "Progress.h"
#include "RenderSession.h"

namespace zolfx {

int RunRender(int argc, char** argv) {
  CommandLine cl(argc, argv, 2, {"in", "out", "set", "size", "frames", "fps", "plugin", "tracks"}, {"async"});
  std::string error;
  auto fail = [&](const std::string& message, int code = 1) {
    std::fprintf(stderr, "zolfx render: %s\n", message.c_str());
    return code;
  };
  if (!cl.Ok(error)) return fail(error, 2);
  if (!cl.Has("in") || !cl.Has("out")) return fail("--in and --out are required", 2);
  const int frames = std::atoi(cl.Get("frames", "1").c_str());
  const double fps = std::atof(cl.Get("fps", "60").c_str());
  if (frames < 1) return fail("--frames must be at least 1", 2);
  if (!(fps > 0)) return fail("--fps must be above 0", 2);

  Image input;
  if (!LoadImage(cl.Get("in"), input, error)) return fail(error);
  int width = input.width, height = input.height;
  if (cl.Has("size") && !ParseSize(cl.Get("size"), width, height)) return fail("--size takes WxH, such as 1280x720", 2);

  // Offline, every frame waits for its own detection so that renders are repeatable; --async
  // keeps the live behaviour, where results arrive frames later, even when the environment asks
  // for synchronous detection.
  if (cl.Has("async"))
    unsetenv("FX_FACE_SYNC");
  else
    setenv("FX_FACE_SYNC", "1", 0);
  if (cl.Has("tracks")) {
    // The plug-in appends one line per frame to the file named by FX_FACE_TRACKS.
    const std::string tracks = cl.Get("tracks");
    std::FILE* f = std::fopen(tracks.c_str(), "wb");
    if (!f) return fail("cannot write " + tracks);
    std::fclose(f);
    setenv("FX_FACE_TRACKS", tracks.c_str(), 1);
  }
  EglContext context;
  if (!context.Create(error)) return fail("no OpenGL context: " + error);
  PluginClient plugin;
  if (!plugin.Load(cl.Get("plugin", DefaultPluginPath()), error)) return fail(error);
  plugin.Initialise();
  RenderSession session(plugin, width, height);
  if (!session.Start(error)) return fail(error);
  for (const std::string& assignment : cl.All("set")) {
    const auto eq = assignment.find('=');
    if (eq == std::string::npos) return fail("--set takes NAME=VALUE, not '" + assignment + "'", 2);
    if (!session.SetParameter(assignment.substr(0, eq), assignment.substr(eq + 1), error)) return fail(error);
  }
  session.SetInput(input);
  Progress progress("render", frames);
  for (int f = 0; f < frames; ++f) {
    if (!session.RenderFrame(f / fps, 120.0f, static_cast<float>(std::fmod(f / fps * 0.5, 1.0))))
      return fail("the plug-in failed frame " + std::to_string(f + 1));
    progress.Step();
  }
  if (!SavePng(cl.Get("out"), session.ReadOutput(), error)) return fail(error);
  return 0;
}

}  // namespace zolfx
