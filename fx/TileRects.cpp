/*
 * Turns a TileCover into scissor rectangles and draws the full-screen quad once per picked
 * rectangle. Make runs AppendRects twice, once over the covered tiles and once over the rest. Each
 * pass scans rows from the bottom, keeps the previous row's runs in `open`, extends a run whose
 * columns and items match exactly, and closes every other run into a rectangle. Draw scissors each
 * rectangle in window coordinates, and ScopedScissor saves the host's scissor box for the caller's
 * draws.
 */
#include "TileRects.h"

#include <algorithm>

namespace fx {

// Runs of tiles with equal items along each row, then runs that span the same columns with the
// same items in the rows above merged into one rectangle. Tile edges fall on whole pixels, so no
// pixel centre lies on an edge.
void TileRects::AppendRects(const TileCover& cover, bool coveredTiles, std::vector<Rect>& rects) {
  // `open` is a member reused between passes, so leftover runs would otherwise close into this
  // pass's list.
  open.clear();
  auto close = [&](const Run& run) {
    const int x0 = run.c0 * cover.Tile(), y0 = run.r0 * cover.Tile();
    // The clamp trims a last tile that reaches past the target, e.g. c1 = 4, tile 32, width 100
    // gives x1 = min(128, 100) = 100.
    const int x1 = std::min(run.c1 * cover.Tile(), cover.Width());
    const int y1 = std::min(run.r1 * cover.Tile(), cover.Height());
    rects.push_back({x0, y0, x1 - x0, y1 - y0, run.items});
  };
  for (int r = 0; r < cover.Rows(); ++r) {
    next.clear();
    for (int c = 0; c < cover.Columns();) {
      const uint32_t items = cover.Items(c, r);
      // Tiles of the other kind (covered versus uncovered) are skipped one at a time.
      if ((items != 0) != coveredTiles) {
        ++c;
        continue;
      }
      const int first = c;
      while (c < cover.Columns() && cover.Items(c, r) == items) ++c;
      // Only an exact match of both columns and items grows a rectangle upward; partial overlaps
      // start new ones.
      auto same = std::find_if(open.begin(), open.end(),
                               [&](const Run& o) { return o.c0 == first && o.c1 == c && o.items == items; });
      if (same != open.end()) {
        next.push_back({first, c, same->r0, r + 1, items});
        // Erased so the continued run is not also closed below as finished.
        open.erase(same);
      } else {
        next.push_back({first, c, r, r + 1, items});
      }
    }
    // Runs of the previous row that found no match end at row r, their r1 already set.
    for (const Run& run : open) close(run);
    open.swap(next);
  }
  // Runs still open after the top row close here.
  for (const Run& run : open) close(run);
}

void TileRects::Make(const TileCover& cover) {
  covered.clear();
  uncovered.clear();
  AppendRects(cover, true, covered);
  AppendRects(cover, false, uncovered);
}

void TileRects::Draw(const std::vector<Rect>& rects, const ffglex::FullScreenQuad& quad, int viewportX, int viewportY,
                     GLint skipLocation, Pick pick, uint32_t items) {
  for (const Rect& r : rects) {
    // Lacking keeps rectangles sharing no bit with `items`, Holding those sharing some, e.g. items
    // 0b0110 and r.items 0b0001 give 0, so only Lacking draws it.
    if (pick != Pick::All && ((r.items & items) == 0) != (pick == Pick::Lacking)) continue;
    // A negative location means the program has no such uniform; the value has a bit set for each
    // item absent from the rectangle.
    if (skipLocation >= 0) glUniform1ui(skipLocation, ~r.items);
    // Scissor boxes are in window coordinates, hence the viewport offset.
    glScissor(viewportX + r.x, viewportY + r.y, r.width, r.height);
    quad.Draw();
  }
}

bool TileRects::AnyLacking(const std::vector<Rect>& rects, uint32_t items) {
  // The same test as Pick::Lacking; an empty list gives false.
  return std::any_of(rects.begin(), rects.end(), [&](const Rect& r) { return (r.items & items) == 0; });
}

ScopedScissor::ScopedScissor() {
  // Saved before anything changes it.
  glGetIntegerv(GL_SCISSOR_BOX, box);
  glEnable(GL_SCISSOR_TEST);
}

ScopedScissor::~ScopedScissor() {
  glDisable(GL_SCISSOR_TEST);
  glScissor(box[0], box[1], box[2], box[3]);
}

}  // namespace fx
