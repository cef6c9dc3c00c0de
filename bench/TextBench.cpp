// Text subsystem costs: re-rendering an atlas row (a changed label) with a TrueType face and with
// the pixel font, and building the font catalogue from this machine's installed fonts.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

#include "EglContext.h"
#include "EmbeddedFonts.h"
#include "FontCatalogue.h"
#include "FontRoots.h"
#include "TextAtlas.h"
#include "TrueTypeLineRenderer.h"

namespace {

// Two 12-character labels taken in turn, so every setRow renders and uploads.
const char* const kLabels[2] = {"Subject 0042", "Subject 0043"};

// The context lives in a function-local static and is made once for the whole run. A failed
// creation is reset, so the next benchmark tries again instead of using it.
bool EnsureContext() {
  static std::unique_ptr<zolfx::EglContext> context;
  if (context) return true;
  context = std::make_unique<zolfx::EglContext>();
  std::string error;
  if (context->Create(error)) return true;
  std::fprintf(stderr, "no GL context: %s\n", error.c_str());
  context.reset();
  return false;
}

// This is the shared body for the changed-label benchmarks. It skips, rather than fails, when no
// GL context can be made.
void SetRowChanged(benchmark::State& state, const text::FontEntry& entry) {
  if (!EnsureContext()) {
    state.SkipWithError("no GL context");
    return;
  }
  text::TextAtlas atlas;
  atlas.ensure(1024, 48, 24);
  size_t i = 0;
  float width = 0;
  // i++ & 1 alternates the labels: iterations 0, 1, 2 take kLabels[0], [1], [0]. Each call
  // therefore gets text different from what row 3 last held.
  for (auto _ : state) benchmark::DoNotOptimize(width = atlas.setRow(3, entry, kLabels[i++ & 1]));
  state.counters["width"] = width;
  atlas.release();
}

void BM_SetRowTrueType(benchmark::State& state) {
  SetRowChanged(state, text::embeddedFonts()[0]);
}
void BM_SetRowPixelFont(benchmark::State& state) {
  SetRowChanged(state, text::fontCatalogue()[0]);
}

// The same row, font and label on every iteration measures setRow when it is given exactly the
// text the row already holds.
void BM_SetRowUnchanged(benchmark::State& state) {
  if (!EnsureContext()) {
    state.SkipWithError("no GL context");
    return;
  }
  text::TextAtlas atlas;
  atlas.ensure(1024, 48, 24);
  for (auto _ : state) benchmark::DoNotOptimize(atlas.setRow(3, text::embeddedFonts()[0], kLabels[0]));
  atlas.release();
}

void BM_RenderTrueTypeLine(benchmark::State& state) {
  const text::FontHandle font = text::openFont(text::embeddedFonts()[0]);
  text::TextBitmap line;
  // Only the line rendering is timed, without an atlas or a GL context. The font is opened once
  // outside the loop.
  for (auto _ : state) benchmark::DoNotOptimize(text::renderTrueTypeLine(font, kLabels[0], 39, line));
}

void BM_BuildFontCatalogue(benchmark::State& state) {
  const auto roots = text::defaultFontRoots();
  size_t entries = 0;
  // The catalogue is rebuilt from the same roots on each iteration, and the size from the last
  // build is reported.
  for (auto _ : state) entries = text::buildFontCatalogue(roots).size();
  state.counters["entries"] = static_cast<double>(entries);
}

BENCHMARK(BM_SetRowTrueType)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SetRowPixelFont)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SetRowUnchanged)->Unit(benchmark::kNanosecond);
BENCHMARK(BM_RenderTrueTypeLine)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BuildFontCatalogue)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
