#pragma once
// A tile cover as few rectangles of tiles with the same items: one list over the covered tiles,
// one over the rest, each pixel in exactly one rectangle. Drawing the full-screen quad once per rectangle under a
// scissor gives every pixel the very `i_uv` of a whole-target draw, so the two kinds of draw match exactly.
#include <GL/glew.h>

#include <cstdint>
#include <vector>

#include "FullScreenQuad.h"
#include "TileCover.h"

namespace fx {

class TileRects {
 public:
  struct Rect {
    int x = 0, y = 0, width = 0, height = 0;  // target pixels
    uint32_t items = 0;                       // what can reach its tiles
  };

  void Make(const TileCover& cover);
  const std::vector<Rect>& Covered() const { return covered; }
  const std::vector<Rect>& Uncovered() const { return uncovered; }

  // Which rectangles Draw draws: all, or only those whose items hold none (Lacking) or some
  // (Holding) of the items it is given.
  enum class Pick { All, Lacking, Holding };

  // Draws `quad` into each picked rectangle of `rects`, with the target's viewport starting at
  // viewportX, viewportY, and sets the bound program's uint uniform at `skipLocation` (when there
  // is one) to the items that cannot reach the rectangle. The caller enables the scissor test.
  static void Draw(const std::vector<Rect>& rects, const ffglex::FullScreenQuad& quad, int viewportX, int viewportY,
                   GLint skipLocation, Pick pick = Pick::All, uint32_t items = 0);
  // Whether some rectangle of `rects` holds none of `items`.
  static bool AnyLacking(const std::vector<Rect>& rects, uint32_t items);

 private:
  struct Run {  // a column span of tiles with equal items, open over rows r0..r1
    int c0, c1, r0, r1;
    uint32_t items;
  };
  void AppendRects(const TileCover& cover, bool coveredTiles, std::vector<Rect>& rects);

  std::vector<Rect> covered, uncovered;
  std::vector<Run> open, next;  // kept so a steady frame allocates nothing
};

// Switches the scissor test on for its lifetime and gives the host its scissor state back.
class ScopedScissor {
 public:
  ScopedScissor();
  ~ScopedScissor();
  ScopedScissor(const ScopedScissor&) = delete;
  ScopedScissor& operator=(const ScopedScissor&) = delete;

 private:
  GLint box[4] = {0, 0, 0, 0};
};

}  // namespace fx
