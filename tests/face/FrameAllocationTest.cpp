// Frames without a new detection result must not touch the heap: every allocation in this executable is counted.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "CardLayout.h"
#include "FaceTracker.h"
#include "FaceUniforms.h"

namespace {
std::atomic<long> allocations{0};
}  // namespace

void* operator new(std::size_t size) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}

namespace {

TEST(FrameAllocation, FramesWithoutANewResultDoNotAllocate) {
  DetectionExchange exchange;
  std::atomic<bool> strictFaces{true};
  FaceTracker tracker;
  FaceUniforms packed;
  CardLayout cards;
  TrackerSettings settings;
  CardSettings cardSettings;
  cardSettings.style = CardLayout::kFaceCardStyle;
  cardSettings.viewportWidth = 320;
  cardSettings.viewportHeight = 180;
  {
    std::lock_guard lock(exchange.mutex);
    for (int i = 0; i < 30; ++i) {  // more than fit: the tracker keeps 24
      const float x = (i % 6) * 0.16f;
      const float y = (i / 6) * 0.19f;
      DetectedFace d;
      d.box = {x, y, x + 0.1f, y + 0.12f};
      d.score = 0.9f;
      exchange.publishedFaces.push_back(d);
    }
    exchange.resultGeneration = 1;
  }
  auto frame = [&] {
    tracker.Step(settings, exchange, strictFaces);
    packed.Pack(tracker.tracks(), cardSettings.boxPad);
    cards.Update(packed, tracker.tracks(), cardSettings);
  };
  frame();
  ASSERT_EQ(tracker.tracks().size(), 24u);
  const long before = allocations.load();
  for (int i = 0; i < 100; ++i) frame();
  EXPECT_EQ(allocations.load() - before, 0);
  EXPECT_EQ(tracker.tracks().size(), 24u);
  EXPECT_NE(cards.cardOff()[2], 0.0f);  // the layout did run
}

}  // namespace
