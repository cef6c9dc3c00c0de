#pragma once
// Which tiles of the main pass's target an effect may draw into with its own content this frame:
// a coarse grid of square tiles over the target, y up from the bottom-left corner as in
// gl_FragCoord. The rest of the target is drawn with the effect's quiet program.
#include <cstddef>
#include <vector>

namespace fx {

class TileCover {
 public:
  static constexpr int kDefaultTile = 32;  // tile side in target pixels

  // An empty cover for a target of width x height pixels, in tiles of `tile` pixels a side.
  void Reset(int width, int height, int tile = kDefaultTile);
  void CoverAll();
  // Covers every tile the rectangle u0..u1 x v0..v1 (frame coordinates, 0..1 over the target)
  // touches; a rectangle with a number that is not finite covers everything.
  void CoverFrameRect(double u0, double v0, double u1, double v1);

  int Tile() const { return tile; }
  int Width() const { return width; }
  int Height() const { return height; }
  int Columns() const { return columns; }
  int Rows() const { return rows; }
  bool Covered(int column, int row) const { return covered[static_cast<std::size_t>(row) * columns + column] != 0; }
  int CoveredCount() const { return coveredCount; }
  int TileCount() const { return columns * rows; }

 private:
  int tile = kDefaultTile, width = 0, height = 0, columns = 0, rows = 0, coveredCount = 0;
  std::vector<unsigned char> covered;  // one per tile, row by row from the bottom
};

}  // namespace fx
