// The detection worker driven through its exchange, with a scripted detector in place of the network.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <thread>

#include "DetectionWorker.h"
#include "ScriptedDetector.h"

namespace {

using facetest::DetectorRecord;
using facetest::Record;
using facetest::ScriptedDetector;

// A plausible 100 x 150 face: eyes 40 apart, nose between and below them, mouth 30 below the eyes.
DetectorRecord PlausibleFace(int score = 90) {
  // The box spans x 50..150 and y 20..170, so height over width is 1.5. Every landmark lies inside
  // the box. The plausibility cases each change one thing from this.
  return Record(score, {50, 20, 100, 150}, {80, 70, 120, 70, 100, 85, 90, 100, 110, 100});
}

// Index 0 is the score and 1..4 the box, so the landmarks begin at 5. Swapping 5 with 7 and 6 with
// 8 exchanges the two eye points and leaves nose and mouth alone.
DetectorRecord WithEyesSwapped(DetectorRecord r) {
  std::swap(r[5], r[7]);
  std::swap(r[6], r[8]);
  return r;
}

class DetectionWorkerTest : public ::testing::Test {
 protected:
  // The scripted detector is a process-wide singleton, so each test starts from an empty script
  // instead of whatever the previous test left behind.
  void SetUp() override { ScriptedDetector::Instance().Reset({}); }

  // Fills a buffer of four bytes per pixel with grey 128 and marks it pending under the lock. The
  // notify comes after the lock is released, so the woken worker does not block at once on the
  // mutex.
  void HandOff(int width, int height) {
    {
      std::lock_guard lock(exchange.mutex);
      exchange.pendingFrame.assign(static_cast<size_t>(width) * height * 4, 128);
      exchange.pendingWidth = width;
      exchange.pendingHeight = height;
      exchange.framePending = true;
    }
    exchange.condition.notify_one();
  }

  // The render thread polls; so do the tests, with a generous limit for loaded machines.
  bool WaitForGeneration(int32_t generation) {
    // Up to 5000 polls of 1 ms, roughly five seconds, reading resultGeneration under the mutex
    // each time.
    for (int i = 0; i < 5000; ++i) {
      {
        std::lock_guard lock(exchange.mutex);
        if (exchange.resultGeneration >= generation) return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
  }

  std::vector<DetectedFace> Detect(const std::vector<DetectorRecord>& records, int width = 400, int height = 300) {
    ScriptedDetector::Instance().SetRecords(records);
    return DetectScripted(width, height);
  }

  // The generation is read before the hand-off, so waiting for one more proves a new result was
  // published. framePending being false then shows the worker consumed the frame. The faces are
  // copied while the lock is held.
  std::vector<DetectedFace> DetectScripted(int width = 400, int height = 300) {
    worker.Start();
    int32_t next = 0;
    {
      std::lock_guard lock(exchange.mutex);
      next = exchange.resultGeneration + 1;
    }
    HandOff(width, height);
    EXPECT_TRUE(WaitForGeneration(next));
    std::lock_guard lock(exchange.mutex);
    EXPECT_FALSE(exchange.framePending);
    return exchange.publishedFaces;
  }

  // Declared before worker, so both exist when the worker receives references to them and are
  // destroyed only after the worker's destructor has run.
  DetectionExchange exchange;
  std::atomic<bool> strictFaces{true};
  DetectionWorker worker{exchange, strictFaces, &ScriptedDetector::Detect};
};

// Pixels are four bytes, bottom row first. The expected image starts with the top row, keeps three
// bytes per pixel in reversed order and drops the fourth. For example, (9,10,11,12) becomes
// 11,10,9, and step is 2 pixels times 3 bytes, which is 6.
TEST_F(DetectionWorkerTest, ConvertsToBgrTopRowFirstWithoutAlpha) {
  worker.Start();
  {
    std::lock_guard lock(exchange.mutex);
    // Bottom row first: (1,2,3,4) (5,6,7,8), then the top row (9,10,11,12) (13,14,15,16).
    exchange.pendingFrame = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    exchange.pendingWidth = 2;
    exchange.pendingHeight = 2;
    exchange.framePending = true;
  }
  exchange.condition.notify_one();
  ASSERT_TRUE(WaitForGeneration(1));
  const auto seen = ScriptedDetector::Instance().Snapshot();
  EXPECT_EQ(seen.width, 2);
  EXPECT_EQ(seen.height, 2);
  EXPECT_EQ(seen.step, 6);
  EXPECT_EQ(seen.image, (std::vector<uint8_t>{11, 10, 9, 15, 14, 13, 3, 2, 1, 7, 6, 5}));
}

TEST_F(DetectionWorkerTest, MapsPixelsToFrameCoordinatesWithYUp) {
  // Strict checks are off, so only the coordinate mapping is tested. Trace on 400x300: box x
  // 40/400 = 0.1 and (40+80)/400 = 0.3. y becomes 1 - 60/300 = 0.8 and 1 - 0/300 = 1.0. The score
  // 87 becomes 0.87. The mouth corners (60,51) and (100,57) average to (80,54), which gives 0.2
  // and 1 - 54/300 = 0.82.
  strictFaces = false;
  const auto faces = Detect({Record(87, {40, 0, 80, 60}, {60, 15, 100, 30, 80, 45, 60, 51, 100, 57})}, 400, 300);
  ASSERT_EQ(faces.size(), 1u);
  const DetectedFace& f = faces[0];
  EXPECT_FLOAT_EQ(f.score, 0.87f);
  EXPECT_FLOAT_EQ(f.box[0], 0.1f);
  EXPECT_FLOAT_EQ(f.box[1], 0.8f);
  EXPECT_FLOAT_EQ(f.box[2], 0.3f);
  EXPECT_FLOAT_EQ(f.box[3], 1.0f);  // a face touching the top of the image
  EXPECT_FLOAT_EQ(f.eyes[0], 0.15f);
  EXPECT_FLOAT_EQ(f.eyes[1], 0.95f);
  EXPECT_FLOAT_EQ(f.eyes[2], 0.25f);
  EXPECT_FLOAT_EQ(f.eyes[3], 0.9f);
  EXPECT_FLOAT_EQ(f.noseMouth[0], 0.2f);
  EXPECT_FLOAT_EQ(f.noseMouth[1], 0.85f);
  EXPECT_FLOAT_EQ(f.noseMouth[2], 0.2f);
  EXPECT_FLOAT_EQ(f.noseMouth[3], 0.82f);
}

// One table row holds a label, a detector record, and whether strict mode must keep it.
struct PlausibilityCase {
  const char* name;
  DetectorRecord record;
  bool passesStrict;
};

// Each case differs from the plausible face in one respect.
const PlausibilityCase kPlausibilityCases[] = {
    {"plausible face", PlausibleFace(), true},
    {"ratio 0.6", Record(90, {50, 20, 100, 60}, {80, 30, 120, 30, 100, 40, 90, 50, 110, 50}), false},
    {"ratio 0.7", Record(90, {50, 20, 100, 70}, {80, 30, 120, 30, 100, 40, 90, 50, 110, 50}), true},
    {"ratio 2.2", Record(90, {50, 20, 100, 220}, {80, 70, 120, 70, 100, 85, 90, 130, 110, 130}), false},
    {"eyes too close", Record(90, {50, 20, 100, 150}, {95, 70, 105, 70, 100, 85, 90, 100, 110, 100}), false},
    {"eyes too far apart", Record(90, {50, 20, 100, 150}, {55, 70, 145, 70, 100, 85, 90, 100, 110, 100}), false},
    {"nose above the eyes", Record(90, {50, 20, 100, 150}, {80, 70, 120, 70, 100, 60, 90, 100, 110, 100}), false},
    {"nose on the eye line", Record(90, {50, 20, 100, 150}, {80, 70, 120, 70, 100, 70, 90, 100, 110, 100}), false},
    {"mouth above the nose", Record(90, {50, 20, 100, 150}, {80, 70, 120, 70, 100, 110, 90, 100, 110, 100}), false},
    {"mouth too near the eyes", Record(90, {50, 20, 100, 150}, {80, 70, 120, 70, 100, 75, 90, 90, 110, 90}), false},
    {"nose far left", Record(90, {50, 20, 100, 150}, {80, 70, 120, 70, 61, 85, 90, 100, 110, 100}), false},
    {"nose just inside left", Record(90, {50, 20, 100, 150}, {80, 70, 120, 70, 63, 85, 90, 100, 110, 100}), true},
    {"nose far right", Record(90, {50, 20, 100, 150}, {80, 70, 120, 70, 139, 85, 90, 100, 110, 100}), false},
    {"eyes tilted", Record(90, {50, 20, 100, 150}, {80, 20, 120, 90, 100, 85, 90, 110, 110, 110}), false},
    {"eyes slanted within limit", Record(90, {50, 20, 100, 150}, {80, 30, 120, 90, 100, 85, 90, 110, 110, 110}), true},
};

// The cases bracket the limits. A height/width ratio of 0.6 fails and 0.7 passes. A nose x of 61
// fails and 63 passes with eyes at 80 and 120, and 139 fails on the right. An eye rise of 70 over
// 40 fails and 60 over 40 passes. Each record goes in together with its eye-swapped twin, so
// strict mode must keep both or neither, and the kept faces keep the input order and the
// detector's eye order.
TEST_F(DetectionWorkerTest, StrictModeRejectsImplausibleFacesWhicheverEyeComesFirst) {
  for (const auto& c : kPlausibilityCases) {
    SCOPED_TRACE(c.name);
    const DetectorRecord swapped = WithEyesSwapped(c.record);
    strictFaces = true;
    const auto strict = Detect({c.record, swapped});
    ASSERT_EQ(strict.size(), c.passesStrict ? 2u : 0u);
    if (c.passesStrict) {
      EXPECT_EQ(strict[0].eyes[0], c.record[5] / 400.0f);  // eye1 is landmark 0 as the detector listed it
      EXPECT_EQ(strict[1].eyes[0], c.record[7] / 400.0f);
    }
    strictFaces = false;
    EXPECT_EQ(Detect({c.record, swapped}).size(), 2u);
  }
}

// The boxes use x = i, so box[0] tells which record survived. Scores repeat every 50, for example
// record 50 scores 99 while record 49 scores 50. The kept 64 are therefore the first in list
// order, not the highest scoring.
TEST_F(DetectionWorkerTest, KeepsAtMostTheFirst64Records) {
  strictFaces = false;
  std::vector<DetectorRecord> records;
  for (int i = 0; i < 100; ++i) records.push_back(Record(99 - i % 50, {i, 0, 10, 10}, {}));
  const auto faces = Detect(records, 400, 300);
  ASSERT_EQ(faces.size(), 64u);
  for (int i = 0; i < 64; ++i) EXPECT_FLOAT_EQ(faces[i].box[0], i / 400.0f) << i;

  // The same 100 records with a reported count of 3 publish only three faces, so the count caps
  // how many records are read.
  ScriptedDetector::Instance().SetRecords(records, 3);
  EXPECT_EQ(DetectScripted().size(), 3u);
}

// A null result, a zero count and a negative count all publish an empty list. Each still advances
// resultGeneration by exactly one.
TEST_F(DetectionWorkerTest, NoUsableResultPublishesAnEmptyList) {
  struct Case {
    const char* name;
    bool returnNull;
    int count;
  };
  for (const Case& c : {Case{"null result", true, 1}, Case{"count 0", false, 0}, Case{"count -1", false, -1}}) {
    SCOPED_TRACE(c.name);
    ScriptedDetector::Instance().Reset({});
    // A successful detection first leaves a non-empty published list, so the empty answer visibly
    // replaces it.
    ASSERT_EQ(Detect({PlausibleFace()}).size(), 1u);  // something to replace
    facetest::DetectorScript script;
    script.records = {PlausibleFace()};
    script.count = c.count;
    script.returnNull = c.returnNull;
    ScriptedDetector::Instance().Reset(script);
    int32_t before = 0;
    {
      std::lock_guard lock(exchange.mutex);
      before = exchange.resultGeneration;
    }
    EXPECT_TRUE(DetectScripted().empty());
    std::lock_guard lock(exchange.mutex);
    EXPECT_EQ(exchange.resultGeneration, before + 1);
  }
}

// Three hand-offs give generation 3: the two that throw still publish their empty lists, and the
// worker thread survives to serve the third.
TEST_F(DetectionWorkerTest, ADetectorThatThrowsAnswersEmptyAndTheWorkerGoesOn) {
  facetest::DetectorScript script;
  script.records = {PlausibleFace()};
  script.count = 1;
  script.throws = true;
  ScriptedDetector::Instance().Reset(script);
  EXPECT_TRUE(DetectScripted().empty());
  EXPECT_TRUE(DetectScripted().empty());
  EXPECT_TRUE(worker.Running());
  script.throws = false;
  ScriptedDetector::Instance().Reset(script);
  EXPECT_EQ(DetectScripted().size(), 1u);
  std::lock_guard lock(exchange.mutex);
  EXPECT_EQ(exchange.resultGeneration, 3);
}

// With the address space used up, the system cannot give a new thread its stack.
TEST_F(DetectionWorkerTest, AThreadThatCannotStartIsReportedAndNothingRuns) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  // Skipped before any limit is lowered.
  GTEST_SKIP() << "the sanitizer runtimes end the process when their own mappings fail";
#endif
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_AS, &saved), 0);
  long pages = 0;
  std::ifstream("/proc/self/statm") >> pages;
  rlimit tight = saved;
  // /proc/self/statm starts with the process's total size in pages. The cap allows only 1 MiB
  // beyond the current address space, which is too little for a new thread's stack mapping.
  tight.rlim_cur = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + (1 << 20);
  ASSERT_EQ(setrlimit(RLIMIT_AS, &tight), 0);
  const bool started = worker.Start();
  // The old limit is restored straight after Start, before any assertion that might need memory.
  setrlimit(RLIMIT_AS, &saved);
  EXPECT_FALSE(started);
  EXPECT_FALSE(worker.Running());
  // The same worker object can start once the limit is back.
  EXPECT_TRUE(worker.Start());
  EXPECT_TRUE(worker.Running());
}

TEST_F(DetectionWorkerTest, StopWhileIdleEndsTheThread) {
  worker.Start();
  EXPECT_TRUE(worker.Running());
  // Stopping an idle worker calls no detector and publishes nothing. stopRequested stays set
  // afterwards.
  worker.Stop();
  EXPECT_FALSE(worker.Running());
  worker.Stop();  // a second stop (and the destructor's) is harmless
  EXPECT_EQ(ScriptedDetector::Instance().Snapshot().calls, 0);
  std::lock_guard lock(exchange.mutex);
  EXPECT_TRUE(exchange.stopRequested);
  EXPECT_EQ(exchange.resultGeneration, 0);
}

TEST_F(DetectionWorkerTest, StopWithAFramePendingLeavesItForTheNextWorker) {
  ScriptedDetector::Instance().SetRecords({PlausibleFace()});
  worker.Start();
  {
    // The frame and the stop request arrive together, before the worker can take the frame.
    std::lock_guard lock(exchange.mutex);
    exchange.pendingFrame.assign(64 * 48 * 4, 0);
    exchange.pendingWidth = 64;
    exchange.pendingHeight = 48;
    exchange.framePending = true;
    // Both flags are set in one locked section and all waiters are woken. The worker must
    // therefore see the stop without taking the frame, which stays pending.
    exchange.stopRequested = true;
  }
  exchange.condition.notify_all();
  worker.Stop();
  EXPECT_EQ(ScriptedDetector::Instance().Snapshot().calls, 0);
  {
    std::lock_guard lock(exchange.mutex);
    EXPECT_TRUE(exchange.framePending);
    EXPECT_EQ(exchange.resultGeneration, 0);
  }
  // Started again, the worker finds the leftover frame and detects it without a new hand-off.
  worker.Start();  // a new GL initialisation
  ASSERT_TRUE(WaitForGeneration(1));
  EXPECT_EQ(ScriptedDetector::Instance().Snapshot().calls, 1);
}

// A stop does not wait for the detection to end: the detector is told to stop (the real one
// stops after its current layer) and the cut-short result is not published; the frame stays
// pending for the next worker.
TEST_F(DetectionWorkerTest, StopDuringADetectionPublishesNothingAndKeepsTheFrame) {
  facetest::DetectorScript script;
  script.records = {PlausibleFace()};
  script.count = 1;
  script.holdInside = true;
  ScriptedDetector::Instance().Reset(script);
  worker.Start();
  HandOff(64, 48);
  ASSERT_TRUE(ScriptedDetector::Instance().WaitUntilInside());
  std::thread stopper([&] { worker.Stop(); });
  // Spins until Stop has set stopRequested, and only then lets the held detector return. This
  // guarantees the stop arrives while detection is inside the call.
  for (bool requested = false; !requested; std::this_thread::yield()) {
    std::lock_guard lock(exchange.mutex);
    requested = exchange.stopRequested;
  }
  ScriptedDetector::Instance().Release();
  stopper.join();
  EXPECT_FALSE(worker.Running());
  {
    std::lock_guard lock(exchange.mutex);
    EXPECT_EQ(exchange.resultGeneration, 0);
    EXPECT_TRUE(exchange.framePending);
    EXPECT_TRUE(exchange.publishedFaces.empty());
  }
  script.holdInside = false;
  ScriptedDetector::Instance().Reset(script);
  // With the hold off, the restarted worker detects the kept frame and publishes its single face
  // as generation 1.
  worker.Start();
  ASSERT_TRUE(WaitForGeneration(1));
  std::lock_guard lock(exchange.mutex);
  EXPECT_EQ(exchange.publishedFaces.size(), 1u);
}

}  // namespace
