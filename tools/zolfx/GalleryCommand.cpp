// zolfx gallery: the input in every style of the effect, captioned, in one grid picture.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "CommandLine.h"
#include "Commands.h"
#include "EglContext.h"
#include "EmbeddedFonts.h"
#include "Image.h"
#include "LoadedFont.h"
#include "Progress.h"
#include "RenderSession.h"
#include "TrueTypeLineRenderer.h"

namespace zolfx {
namespace {

// The grid is always four tiles wide; the number of rows grows with the number of styles.
constexpr int kColumns = 4;
constexpr int kCaptionHeight = 30;
constexpr int kWarmUpFrames = 30;  // tracks fade in over the first frames

// Draws `text` in white on the caption band below a tile.
void DrawCaption(Image& grid, int x0, int y0, int width, const std::string& text) {
  // Fills the whole band with opaque dark grey (18) before drawing, so the text never blends with
  // tile pixels.
  for (int y = y0; y < y0 + kCaptionHeight; ++y)
    for (int x = x0; x < x0 + width; ++x) {
      uint8_t* p = grid.Pixel(x, y);
      p[0] = p[1] = p[2] = 18;
      p[3] = 255;
    }
  text::TextBitmap line;
  const text::FontEntry& font = text::embeddedFonts()[5];  // Share Tech Mono
  if (!text::renderTrueTypeLine(text::openFont(font), text, 20, line)) return;
  // Centred horizontally, with the left edge clamped to the band. Vertical centring is not
  // clamped, so pixels outside the band are skipped below.
  const int left = x0 + std::max(0, (width - line.width) / 2), top = y0 + (kCaptionHeight - line.height) / 2;
  for (int ly = 0; ly < line.height; ++ly)
    for (int lx = 0; lx < line.width; ++lx) {
      const int x = left + lx, y = top + ly;
      if (x >= x0 + width || y < y0 || y >= y0 + kCaptionHeight) continue;
      uint8_t* p = grid.Pixel(x, y);
      const unsigned ink = line.pixels[size_t(ly) * line.width + lx];
      // Blends toward white with the glyph coverage as weight. Example: grey 18 under ink 128
      // gives (18·127 + 255·128) / 255 = 136.
      for (int c = 0; c < 3; ++c) p[c] = static_cast<uint8_t>((p[c] * (255 - ink) + 255 * ink) / 255);
    }
}

void PasteTile(Image& grid, const Image& tile, int x0, int y0) {
  for (int y = 0; y < tile.height; ++y)
    for (int x = 0; x < tile.width; ++x) {
      const uint8_t* s = tile.Pixel(x, y);
      uint8_t* d = grid.Pixel(x0 + x, y0 + y);
      // Composite over black, as a host shows a layer without a background.
      for (int c = 0; c < 3; ++c) d[c] = static_cast<uint8_t>(s[c] * s[3] / 255);
      d[3] = 255;
    }
}

}  // namespace

int RunGallery(int argc, char** argv) {
  CommandLine cl(argc, argv, 2, {"in", "out", "plugin", "width"}, {});
  std::string error;
  auto fail = [&](const std::string& message, int code = 1) {
    std::fprintf(stderr, "zolfx gallery: %s\n", message.c_str());
    return code;
  };
  if (!cl.Ok(error)) return fail(error, 2);
  if (!cl.Positional().empty()) return fail("unexpected argument '" + cl.Positional()[0] + "'", 2);
  Image input;
  const std::string inPath = cl.Get("in", DefaultSamplePath());
  if (!LoadImage(inPath, input, error)) return fail(error);
  long long width = 0;
  if (!cl.GetWholeNumber("width", 384, 64, 2048, width, error)) return fail(error, 2);
  const int tileWidth = static_cast<int>(width);
  // A very wide or very tall picture is squeezed into a tile of at most four times its width.
  const int tileHeight = static_cast<int>(std::clamp<long long>(
      static_cast<long long>(input.height) * tileWidth / std::max(1, input.width), 16, 4 * tileWidth));
  input = ScalePicture(input, tileWidth, tileHeight);

  // Detection runs in the same frame it is captured, so every tile shows the faces.
  setenv("FX_FACE_SYNC", "1", 1);
  EglContext context;
  if (!context.Create(error)) return fail("no OpenGL context: " + error);
  PluginClient plugin;
  if (!plugin.Load(cl.Get("plugin", DefaultPluginPath()), error)) return fail(error);
  plugin.Initialise();
  const auto style = plugin.FindParameter("Style");
  if (!style || style->options.empty()) return fail("the plug-in has no Style option");
  RenderSession session(plugin, tileWidth, tileHeight);
  if (!session.Start(error)) return fail(error);
  session.SetInput(input);

  // One tile more than there are styles, for the untouched input shown first; rows round up, so 9
  // tiles make 3 rows.
  const int tiles = static_cast<int>(style->options.size()) + 1;
  const int rows = (tiles + kColumns - 1) / kColumns;
  Image grid;
  grid.width = kColumns * tileWidth;
  grid.height = rows * (tileHeight + kCaptionHeight);
  grid.rgba.assign(size_t(grid.width) * grid.height * 4, 0);
  // Every alpha byte starts at 255, so empty cells in the last row stay opaque black.
  for (size_t i = 3; i < grid.rgba.size(); i += 4) grid.rgba[i] = 255;
  PasteTile(grid, input, 0, 0);
  DrawCaption(grid, 0, tileHeight, tileWidth, "Input");

  // One step for each warm-up frame plus one for each style, since tiles − 1 equals the number of
  // styles.
  Progress progress("gallery", kWarmUpFrames + tiles - 1);
  double time = 0.0;
  // Warm-up frames advance the time by 1/30 s each and are not shown; the style frames keep
  // advancing the same clock.
  for (int f = 0; f < kWarmUpFrames; ++f, time += 1.0 / 30) {
    if (!session.RenderFrame(time)) return fail("the plug-in failed a frame");
    progress.Step();
  }
  for (size_t s = 0; s < style->options.size(); ++s, time += 1.0 / 30) {
    // The Style parameter takes the option's index as a float, so style s is set to s.
    if (!plugin.SetFloat(session.Instance(), style->index, static_cast<float>(s)) || !session.RenderFrame(time))
      return fail("the plug-in failed style " + style->options[s]);
    // Tile t sits at column t mod 4 and row t / 4; style 4 is tile 5, which lands in column 1 of
    // row 1.
    const int t = static_cast<int>(s) + 1, x0 = (t % kColumns) * tileWidth, y0 = (t / kColumns) * (tileHeight + kCaptionHeight);
    PasteTile(grid, session.ReadOutput(), x0, y0);
    DrawCaption(grid, x0, y0 + tileHeight, tileWidth, style->options[s]);
    progress.Step();
  }
  // Nothing is written until every tile has rendered, so a failed style leaves no grid file.
  const std::string out = cl.Get("out", "out/gallery.png");
  if (!SavePng(out, grid, error)) return fail(error);
  std::fprintf(stderr, "wrote %s\n", out.c_str());
  return 0;
}

}  // namespace zolfx
