// Face detector timings per capture size (one thread and OpenCV's default thread count), page
// faults per detection in steady state, and accuracy on the sample photos and small faces.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <string>
#include <vector>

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

// Minor page faults and CPU milliseconds of the whole process (every thread) so far.
struct Usage {
  long minorFaults;
  double cpuMs;
  long mallocs;
};

Usage ProcessUsage() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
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

void Sizes(benchmark::internal::Benchmark* b) {
  for (auto [w, h] : {std::pair{320, 180}, {320, 240}, {640, 360}, {1280, 720}}) b->Args({w, h});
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
      const int got = static_cast<int>(zoltest::Detect(image).size());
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

// Small faces: copies of Grace Hopper's face, range(2) pixels wide, spread over a frame of
// range(0) x range(1) with a face's width between them; counts the copies found and any extra faces.
void BM_SmallFaces(benchmark::State& state) {
  const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
  const int faceWidth = static_cast<int>(state.range(2));
  const zolfx::Image portrait = zoltest::GraceFace(Sample("grace_hopper.jpg"));
  const int side = 200 * faceWidth / 147, pitch = 2 * side;
  const zolfx::Image face = zolfx::Resize(portrait, side, side);
  zolfx::Image frame;
  frame.width = width;
  frame.height = height;
  frame.rgba.assign(static_cast<size_t>(width) * height * 4, 110);
  struct Rect {
    int x, y, w, h;
    bool Contains(int px, int py) const { return px >= x && px < x + w && py >= y && py < y + h; }
  };
  std::vector<Rect> placed;
  for (int y = 5; y + side <= height; y += pitch)
    for (int x = 5 + (y / pitch % 2) * side; x + side <= width; x += pitch) {
      zoltest::Paste(frame, face, x, y);
      placed.push_back({x, y, side, side});
    }
  std::vector<zoltest::FaceRecord> faces;
  for (auto _ : state) faces = zoltest::Detect(frame);
  std::vector<int> hits(placed.size());
  int extra = 0;
  for (const auto& f : faces) {
    const int cx = f.x + f.w / 2, cy = f.y + f.h / 2;
    bool matched = false;
    for (size_t i = 0; i < placed.size() && !matched; ++i)
      if (placed[i].Contains(cx, cy)) matched = ++hits[i] == 1;
    extra += !matched;
  }
  state.counters["placed"] = static_cast<double>(placed.size());
  state.counters["found"] = static_cast<double>(std::count_if(hits.begin(), hits.end(), [](int h) { return h > 0; }));
  state.counters["false"] = extra;
}
BENCHMARK(BM_SmallFaces)
    ->ArgsProduct({{320}, {240}, {16, 20, 24, 32}})
    ->ArgsProduct({{640}, {360}, {16, 20, 24, 32}})
    ->ArgsProduct({{1280}, {720}, {16, 20, 24, 32}})
    ->ArgNames({"w", "h", "face"})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
