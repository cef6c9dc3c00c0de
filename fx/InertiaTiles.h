#pragma once
// Where the generic inertia can move the picture at all. The main pass low-passes the spring
// displacement over a small disc of taps and lets nothing under a rest threshold through; per
// tile of field texels this keeps the largest displacement any of a tile's pixels can tap, so the
// main pass skips the taps where they would give zero.
#include "FullScreenQuad.h"
#include "GLProgram.h"
#include "RenderTarget.h"

namespace fx {

class InertiaTiles {
 public:
  static constexpr int kTile = 8;  // field texels per tile side
  // Reach of the main pass's taps: a fraction of the frame height, across and down.
  static constexpr float kTapRadius = 0.04f;

  bool CompilePrograms();
  void FreePrograms();
  void Release();

  // Tile counts across and down of a field, and how many tiles around a tile its pixels' taps can
  // read for a render of renderWidth x renderHeight: the tap radius in texels, the bilinear
  // footprint and a texel for rounding.
  static void TileCount(int fieldWidth, int fieldHeight, int& across, int& down);
  static void TileReach(int fieldWidth, int fieldHeight, int renderWidth, int renderHeight, int& across, int& down);

  // Builds the tiles from `physField` (ba the displacement). False, with no tiles, when a target
  // cannot be made; the main pass then taps everywhere.
  bool Update(GLuint physField, int fieldWidth, int fieldHeight, int renderWidth, int renderHeight,
              const ffglex::FullScreenQuad& quad);
  // Per tile: r the largest displacement length within reach, a 1. Zero when there are none.
  GLuint Texture() const { return ready ? spread.texture : 0; }

 private:
  ffglex::GLProgram largestProgram, spreadProgram;
  RenderTarget largest, spread;
  bool ready = false;
};

}  // namespace fx
