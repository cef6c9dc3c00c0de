// Face detector per capture size: single-thread CPU time, page faults and heap blocks per detection
// in steady state; recall per face size and false faces on generated crowds; faces found in the
// face-free samples; accuracy on the sample photos.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "CaptureScaling.h"
#include "CrowdScene.h"
#include "DetectionSize.h"
#include "DetectorPictures.h"
#include "FaceDetectCnn.h"
#include "FaceDetector.h"
#include "Image.h"

// Every heap block the process asks for, OpenCV's included, goes through this count.
namespace {
std::atomic<long> mallocCalls{0};
}
extern "C" void* __libc_malloc(size_t size);
extern "C" void* malloc(size_t size) {
  mallocCalls.fetch_add(1, std::memory_order_relaxed);
  return __libc_malloc(size);
}

namespace {

zolfx::Image Sample(const std::string& name) {
  zolfx::Image image;
  std::string error;
  if (!zolfx::LoadImage(std::string(ZOL_SOURCE_DIR) + "/samples/" + name, image, error)) {
    std::fprintf(stderr, "detector_bench: %s\n", error.c_str());
    std::exit(1);
  }
  return image;
}

// The two portraits side by side, fitted to the frame's height and centred on grey.
zolfx::Image PortraitFrame(int width, int height) {
  const zolfx::Image pair = zoltest::SideBySide(Sample("astronaut.jpg"), Sample("grace_hopper.jpg"));
  int w = pair.width * height / pair.height, h = height;
  if (w > width) w = width, h = pair.height * width / pair.width;
  zolfx::Image frame;
  frame.width = width;
  frame.height = height;
  frame.rgba.assign(static_cast<size_t>(width) * height * 4, 128);
  zoltest::Paste(frame, zolfx::Resize(pair, w, h), (width - w) / 2, (height - h) / 2);
  return frame;
}

// Minor page faults and CPU milliseconds of the calling thread so far (heap blocks: every thread's).
struct Usage {
  long minorFaults;
  double cpuMs;
  long mallocs;
};

Usage ProcessUsage() {
  rusage u{};
  getrusage(RUSAGE_THREAD, &u);
  const auto ms = [](timeval t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; };
  return {u.ru_minflt, ms(u.ru_utime) + ms(u.ru_stime), mallocCalls.load()};
}

// Arguments: width, height.
void BM_Detect(benchmark::State& state) {
  const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
  const std::vector<uint8_t> bgr = zoltest::ToBgr(PortraitFrame(width, height));
  std::vector<unsigned char> result(kFaceDetectResultBytes);
  auto detect = [&] {
    return *facedetect_cnn(result.data(), const_cast<uint8_t*>(bgr.data()), width, height, width * 3);
  };
  for (int i = 0; i < 3; ++i) detect();  // network, pyramid and pools in place
  const Usage before = ProcessUsage();
  int faces = 0;
  for (auto _ : state) faces = detect();
  const Usage after = ProcessUsage();
  const double calls = static_cast<double>(state.iterations());
  state.counters["faults/call"] = double(after.minorFaults - before.minorFaults) / calls;
  state.counters["cpu_ms/call"] = (after.cpuMs - before.cpuMs) / calls;
  state.counters["mallocs/call"] = double(after.mallocs - before.mallocs) / calls;
  state.counters["passes"] = zol::FaceDetector::ForThisThread().PassCost(width, height);
  state.counters["faces"] = faces;
}

// How long a raised stop flag takes to end a detection running on another thread, raised at a
// random point within the detection (arguments: width, height).
void BM_StopLatency(benchmark::State& state) {
  const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
  const std::vector<uint8_t> bgr = zoltest::ToBgr(PortraitFrame(width, height));
  std::vector<unsigned char> result(kFaceDetectResultBytes);
  std::atomic<bool> stop{false};
  auto detect = [&] {
    zol::SetDetectionStopFlag(&stop);
    facedetect_cnn(result.data(), const_cast<uint8_t*>(bgr.data()), width, height, width * 3);
    return std::chrono::steady_clock::now();
  };
  const auto t0 = std::chrono::steady_clock::now();
  std::thread([&] { detect(), detect(); }).join();  // the thread's buffers, then a timed run
  const double detectionMs =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count() / 2;
  std::mt19937 rng(1);
  double worst = 0, total = 0;
  for (auto _ : state) {
    stop = false;
    std::chrono::steady_clock::time_point ended;
    std::thread worker([&] {
      detect();  // buffers of this thread
      ended = detect();
    });
    std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(
        detectionMs * (1.0 + std::uniform_real_distribution<double>(0.1, 0.9)(rng))));
    const auto raised = std::chrono::steady_clock::now();
    stop = true;
    worker.join();
    const double ms = std::max(0.0, std::chrono::duration<double, std::milli>(ended - raised).count());
    worst = std::max(worst, ms);
    total += ms;
  }
  state.counters["stop_ms_mean"] = total / static_cast<double>(state.iterations());
  state.counters["stop_ms_worst"] = worst;
  state.counters["detection_ms"] = detectionMs;
}
BENCHMARK(BM_StopLatency)
    ->Args({320, 240})
    ->Args({640, 360})
    ->Args({1280, 720})
    ->Args({1920, 1080})
    ->ArgNames({"w", "h"})
    ->Iterations(8)
    ->Unit(benchmark::kMillisecond);

void Sizes(benchmark::internal::Benchmark* b) {
  for (auto [w, h] : {std::pair{320, 240}, {640, 360}, {960, 540}, {1280, 720}, {1920, 1080}}) b->Args({w, h});
  b->ArgNames({"w", "h"})->Unit(benchmark::kMillisecond)->UseRealTime();
  b->Repetitions(5)->ReportAggregatesOnly(true);
}
BENCHMARK(BM_Detect)->Apply(Sizes);

// The photos of the detector tests: how many of their faces are found and how many extra faces
// appear.
void BM_PhotoAccuracy(benchmark::State& state) {
  using zoltest::Darkened, zoltest::Mirrored, zoltest::Narrowed, zoltest::SideBySide;
  const zolfx::Image astronaut = Sample("astronaut.jpg"), grace = Sample("grace_hopper.jpg");
  const zolfx::Image coffee = Sample("coffee.jpg"), cat = Sample("chelsea.jpg");
  const std::vector<std::pair<zolfx::Image, int>> cases = {{astronaut, 1},
                                                           {grace, 1},
                                                           {Narrowed(astronaut, 160), 1},
                                                           {Narrowed(grace, 160), 1},
                                                           {Mirrored(astronaut), 1},
                                                           {Mirrored(grace), 1},
                                                           {Darkened(astronaut, 0.25f), 1},
                                                           {Darkened(grace, 0.25f), 1},
                                                           {SideBySide(astronaut, grace), 2},
                                                           {coffee, 0},
                                                           {cat, 0},
                                                           {Mirrored(cat), 0},
                                                           {Narrowed(cat, 160), 0},
                                                           {SideBySide(coffee, cat), 0}};
  int found = 0, expected = 0, extra = 0;
  for (auto _ : state) {
    found = expected = extra = 0;
    for (const auto& [image, faces] : cases) {
      const int got = static_cast<int>(zoltest::DetectKept(image).size());
      found += std::min(got, faces);
      extra += std::max(0, got - faces);
      expected += faces;
    }
  }
  state.counters["found"] = found;
  state.counters["expected"] = expected;
  state.counters["false"] = extra;
}
BENCHMARK(BM_PhotoAccuracy)->Iterations(1)->Unit(benchmark::kMillisecond);

// Generated crowds at range(0) x range(1) (face crops of 12 to 48 pixels, rotated, brightened or
// darkened, half mirrored): recall per face width and false faces, counting what the tracker keeps
// at its default settings (score 0.45, or 0.3 for faces narrower than 0.04 of the frame); CPU time
// and second looks per crowd frame (a crowd's small faces each cost one).
void BM_CrowdRecall(benchmark::State& state) {
  const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
  const std::string samples = std::string(ZOL_SOURCE_DIR) + "/samples";
  const std::vector<zoltest::Portrait> portraits = zoltest::CrowdPortraits(samples);
  const zolfx::Image background = zoltest::CrowdBackground(samples, width, height);
  std::vector<zoltest::CrowdScene> scenes;
  for (uint32_t seed = 100; seed < 112; ++seed) scenes.push_back(zoltest::MakeCrowd(portraits, background, seed));
  zoltest::CrowdMatch tally;
  double cpuMs = 0;
  int looks = 0;
  for (auto _ : state) {
    tally = {};
    cpuMs = 0;
    looks = 0;
    for (const zoltest::CrowdScene& scene : scenes) {
      std::vector<uint8_t> bgr = zoltest::ToBgr(scene.image);
      const Usage before = ProcessUsage();
      const std::vector<zoltest::FaceRecord> faces = zoltest::DetectBgr(bgr, width, height);
      cpuMs += ProcessUsage().cpuMs - before.cpuMs;
      looks += zol::FaceDetector::ForThisThread().SecondLooks();
      std::vector<zoltest::DetectedBox> boxes;
      for (const auto& f : zoltest::KeptAtDefaults(faces, width))
        boxes.push_back({f.x + f.w / 2.0f, f.y + f.h / 2.0f, float(f.w), f.score / 100.0f});
      zoltest::MatchCrowd(scene, boxes, tally);
    }
  }
  state.counters["cpu_ms/frame"] = cpuMs / static_cast<double>(scenes.size());
  state.counters["looks/frame"] = double(looks) / static_cast<double>(scenes.size());
  for (size_t k = 0; k < tally.found.size(); ++k)
    state.counters["recall_" + std::to_string(zoltest::CrowdSizes()[k]) + "px"] =
        tally.placed[k] ? double(tally.found[k]) / tally.placed[k] : 0.0;
  state.counters["false"] = tally.falseFaces;
}
BENCHMARK(BM_CrowdRecall)
    ->Args({320, 240})
    ->Args({640, 360})
    ->Args({1280, 720})
    ->ArgNames({"w", "h"})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// The face-free samples filling a 1920 pixel wide output, captured at each detection size
// (range(0)): faces at the default threshold 0.45, and faces the tracker would keep with its
// lower threshold for small faces.
void BM_FaceFree(benchmark::State& state) {
  const zolfx::Image coffee = Sample("coffee.jpg"), cat = Sample("chelsea.jpg");
  const zolfx::Image pictures[] = {coffee, cat, zoltest::SideBySide(coffee, cat), zoltest::Mirrored(cat)};
  int atDefault = 0, kept = 0;
  for (auto _ : state) {
    atDefault = kept = 0;
    for (const zolfx::Image& picture : pictures) {
      int w = 0, h = 0;
      zol::DetectionCaptureSize(1920, 1920 * picture.height / picture.width, static_cast<int>(state.range(0)), w, h);
      std::vector<uint8_t> bgr;
      zol::ScaleLikeCapture(picture.rgba.data(), picture.width, picture.height, w, h, bgr);
      const auto faces = zoltest::DetectBgr(bgr, w, h);
      for (const auto& f : faces) atDefault += f.score >= 45;
      kept += static_cast<int>(zoltest::KeptAtDefaults(faces, w).size());
    }
  }
  state.counters["faces_045"] = atDefault;
  state.counters["faces_kept"] = kept;
}
BENCHMARK(BM_FaceFree)->DenseRange(0, 4)->ArgName("detection")->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
