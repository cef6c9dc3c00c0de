// zolfx clip: a short clip made from a still picture by a camera move (pan and zoom), to try the
// effect on moving faces without a camera.
#include <cmath>
#include <cstdio>
#include <string>

#include "CommandLine.h"
#include "Commands.h"
#include "FrameSink.h"
#include "Interrupt.h"
#include "LibAv.h"
#include "PanZoom.h"
#include "Progress.h"

namespace zolfx {

int RunClip(int argc, char** argv) {
  // Parsing skips the first two arguments; all eight options take values and none are flags.
  CommandLine cl(argc, argv, 2, {"in", "out", "size", "seconds", "fps", "zoom", "focus", "codec"}, {});
  std::string error;
  auto fail = [&](const std::string& message, int code) {
    std::fprintf(stderr, "zolfx clip: %s\n", message.c_str());
    return code;
  };
  int width = 640, height = 360;
  double seconds = 4, fps = 25, zoom = 1.6, focusX = 0.5, focusY = 0.5;
  // Usage errors return 2, and failures reading or writing files return 1.
  if (!cl.Ok(error)) return fail(error, 2);
  if (!cl.Has("out")) return fail("--out is required", 2);
  if (cl.Has("size") && !ParseSize(cl.Get("size"), width, height))
    return fail("--size takes WxH, each 1 to 16384, such as 640x360", 2);
  // Both focus fractions must lie in [0, 1]; "0.5,1.2" is rejected.
  if (cl.Has("focus") &&
      !(ParsePair(cl.Get("focus"), focusX, focusY) && focusX >= 0 && focusX <= 1 && focusY >= 0 && focusY <= 1))
    return fail("--focus takes X,Y as fractions of the picture from its top-left corner, such as 0.45,0.3", 2);
  // Each value keeps its default when the option is absent.
  if (!cl.GetDecimal("seconds", seconds, 0.04, 3600, seconds, error) ||
      !cl.GetDecimal("fps", fps, 1, 240, fps, error) || !cl.GetDecimal("zoom", zoom, 1, 20, zoom, error))
    return fail(error, 2);

  Image picture;
  if (!LoadImage(cl.Get("in", DefaultSamplePath()), picture, error)) return fail(error, 1);
  OutputFormat format;
  if (!ChooseOutputFormat(cl.Get("out"), cl.Get("codec"), format, error)) return fail(error, 2);
  if (format.kind == OutputFormat::Kind::kPicture) return fail("a clip goes into a video or a numbered sequence", 2);
  // Rejects sizes the chosen codec cannot encode, such as width 641 when sizeStep is 2.
  if (width % format.sizeStep || height % format.sizeStep)
    return fail(format.codec + " needs a size in multiples of " + std::to_string(format.sizeStep), 2);
  const Rational rate = RateOf(fps);
  CatchInterrupts();
  // Passes the rate and its reciprocal {den, num}.
  auto sink = OpenSink({cl.Get("out"), format, width, height, rate, {rate.den, rate.num}, nullptr}, error);
  if (!sink) return fail(error, 1);

  // Rounded to whole frames and never fewer than one: 4 seconds at 25 fps gives 100, and 0.04
  // seconds at 1 fps gives 1.
  const long long frames = std::max(1LL, std::llround(seconds * fps));
  const PanZoom camera(picture, width, height, zoom, focusX, focusY);
  Progress progress("clip", frames);
  // An interrupt ends the loop early, but the sink still goes through Finish afterwards.
  for (long long f = 0; f < frames && !Interrupted(); ++f) {
    // t runs from 0 on the first frame to 1 on the last, so the move reaches its end exactly; a
    // single frame stays at 0.
    const double t = frames > 1 ? double(f) / (frames - 1) : 0.0;
    if (!sink->Write(ToHostPixels(camera.Frame(t)), f, error)) return fail(error, 1);
    progress.Step();
  }
  if (!sink->Finish(error)) return fail(error, 1);
  progress.Finish(Interrupted() ? ", stopped early" : "");
  // Exits with 130, the usual status after an interrupt, when the loop stopped early.
  return Interrupted() ? 130 : 0;
}

}  // namespace zolfx
