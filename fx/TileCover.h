#pragma once
// Which tiles of the main pass's target an effect may draw into with its own content this frame:
// a coarse grid of square tiles over the target, y up from the bottom-left corner as in
// gl_FragCoord, each with the set of the effect's items (up to 32) that can reach it. Tiles with
// an empty set are drawn with the effect's quiet program.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace fx {

class TileCover {
 public:
  static constexpr int kDefaultTile = 32;  // tile side in target pixels

  // An empty cover for a target of width x height pixels, in tiles of `tile` pixels a side.
  void Reset(int width, int height, int tile = kDefaultTile);
  // Adds `items` to every tile.
  void CoverAll(uint32_t items = 1);
  // Adds `items` to every tile the rectangle u0..u1 x v0..v1 (frame coordinates, 0..1 over the
  // target) touches; a rectangle with a number that is not finite touches every tile.
  void CoverFrameRect(double u0, double v0, double u1, double v1, uint32_t items = 1);

  // Items whose absence lets a covered tile be drawn with the effect's variant program (see
  // FXBase::variantConstants); 0, the default after Reset, when no tile may.
  void SetVariantItems(uint32_t set) { variantItems = set; }
  uint32_t VariantItems() const { return variantItems; }

  int Tile() const { return tile; }
  int Width() const { return width; }
  int Height() const { return height; }
  int Columns() const { return columns; }
  int Rows() const { return rows; }
  uint32_t Items(int column, int row) const { return items[static_cast<std::size_t>(row) * columns + column]; }
  bool Covered(int column, int row) const { return Items(column, row) != 0; }
  int CoveredCount() const { return coveredCount; }
  int TileCount() const { return columns * rows; }

 private:
  int tile = kDefaultTile, width = 0, height = 0, columns = 0, rows = 0, coveredCount = 0;
  uint32_t variantItems = 0;
  void Add(std::size_t tile, uint32_t set);

  std::vector<uint32_t> items;  // one set per tile, row by row from the bottom
};

}  // namespace fx
