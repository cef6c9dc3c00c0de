// Render-thread CPU work per frame with a full house of 24 faces: tracking step, uniform packing and the Face Card
// layout. Run: face_pipeline_bench --benchmark_repetitions=10 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <atomic>
#include <vector>

#include "CardLayout.h"
#include "DetectionExchange.h"
#include "FaceLabels.h"
#include "FaceTracker.h"
#include "FaceUniforms.h"

namespace {

// 24 overlapping-card faces in a 6 x 4 grid; `wobble` moves them a little so every result re-matches.
std::vector<DetectedFace> Crowd(float wobble) {
  std::vector<DetectedFace> faces;
  for (int i = 0; i < FaceTracker::kMaxFaces; ++i) {
    const float x = 0.05f + (i % 6) * 0.15f + wobble;
    const float y = 0.1f + (i / 6) * 0.2f;
    DetectedFace d;
    d.box = {x, y, x + 0.1f, y + 0.12f};
    d.score = 0.9f;
    d.eyes = {x + 0.03f, y + 0.08f, x + 0.07f, y + 0.08f};
    d.noseMouth = {x + 0.05f, y + 0.06f, x + 0.05f, y + 0.03f};
    faces.push_back(d);
  }
  return faces;
}

void Publish(DetectionExchange& exchange, const std::vector<DetectedFace>& faces) {
  std::lock_guard lock(exchange.mutex);
  exchange.publishedFaces = faces;
  ++exchange.resultGeneration;
}

// state.range(0): 1 when the worker published a new result before every frame, 0 when it never does.
void BM_FaceFrame(benchmark::State& state) {
  const bool newResultEachFrame = state.range(0) != 0;
  DetectionExchange exchange;
  std::atomic<bool> strictFaces{true};
  FaceTracker tracker;
  FaceUniforms uniforms;
  CardLayout layout;
  const TrackerSettings trackerSettings;
  CardSettings cardSettings;
  cardSettings.style = CardLayout::kFaceCardStyle;
  cardSettings.viewportWidth = 1280;
  cardSettings.viewportHeight = 720;
  const std::vector<DetectedFace> results[2] = {Crowd(0.0f), Crowd(0.004f)};
  for (int frame = 0; frame < 30; ++frame) {
    Publish(exchange, results[frame % 2]);
    tracker.Step(trackerSettings, exchange, strictFaces);
  }
  int frame = 0;
  for (auto _ : state) {
    if (newResultEachFrame) {
      state.PauseTiming();  // the worker's side of the exchange
      Publish(exchange, results[++frame % 2]);
      state.ResumeTiming();
    }
    tracker.Step(trackerSettings, exchange, strictFaces);
    uniforms.Pack(tracker.tracks(), cardSettings.boxPad);
    layout.Update(uniforms, tracker.tracks(), cardSettings);
    benchmark::DoNotOptimize(layout.cardOff().data());
  }
  state.counters["faces"] = static_cast<double>(tracker.tracks().size());
}
BENCHMARK(BM_FaceFrame)->ArgName("newResult")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The label texts for 24 faces in the mode that formats the most.
void BM_FaceLabels(benchmark::State& state) {
  std::vector<TrackedFace> tracks(FaceTracker::kMaxFaces);
  for (int i = 0; i < FaceTracker::kMaxFaces; ++i) {
    tracks[i].id = i + 1;
    tracks[i].score = 0.9f;
    tracks[i].box = {0.1f, 0.1f, 0.2f, 0.2f};
  }
  FaceLabels labels;
  labels.UpdateNames("Ada, Bob, Cy, Dee");
  for (auto _ : state) {
    for (int j = 0; j < FaceTracker::kMaxFaces; ++j) labels.LabelFace(j, tracks[j], 3);
    benchmark::DoNotOptimize(labels.rowText(0).data());
  }
}
BENCHMARK(BM_FaceLabels)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
