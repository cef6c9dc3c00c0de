// Frames without a new detection result must not touch the heap.
#include <gtest/gtest.h>

#include <atomic>

#include "AllocationCounter.h"
#include "CardLayout.h"
#include "FaceTracker.h"
#include "FaceUniforms.h"

namespace {

// A single result with 30 faces is consumed by the first frame. The next 100 frames bring no new
// generation, so tracking, packing and layout must run with the allocation count unchanged.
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
    // Six 0.16-wide columns of 0.1 boxes, on rows 0.19 apart, keep every face separate, so all 24
    // slots fill.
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
  const long before = facetest::AllocationCount();
  for (int i = 0; i < 100; ++i) frame();
  EXPECT_EQ(facetest::AllocationCount() - before, 0);
  EXPECT_EQ(tracker.tracks().size(), 24u);
  // Index 2 is the second card's x offset, and nonzero proves the layout pushed cards during the
  // counted frames.
  EXPECT_NE(cards.cardOff()[2], 0.0f);  // the layout did run
}

}  // namespace
