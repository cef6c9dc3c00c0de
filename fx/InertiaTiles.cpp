/*
 * Builds, in two GPU draws, a per-tile map of the spring displacement that the main pass's inertia
 * taps can reach. After CompilePrograms, Update reduces the physics field to one texel per tile in
 * `largest`, then the spread program reads those tiles over the tap reach into `spread`. Texture
 * hands `spread` out only once an Update has succeeded.
 */
#include "InertiaTiles.h"

#include <algorithm>
#include <cmath>

#include "Embedded.h"
#include "InternalPass.h"

ZOL_EMBEDDED(zol_glsl_inertia_tile_largest);
ZOL_EMBEDDED(zol_glsl_inertia_tile_spread);

namespace fx {

bool InertiaTiles::CompilePrograms() {
  return CompileInternal(largestProgram, ZOL_TEXT(zol_glsl_inertia_tile_largest), "inertia tile program") &&
         CompileInternal(spreadProgram, ZOL_TEXT(zol_glsl_inertia_tile_spread), "inertia spread program");
}

void InertiaTiles::FreePrograms() {
  largestProgram.Free();
  spreadProgram.Free();
}

void InertiaTiles::Release() {
  largest.Release();
  spread.Release();
  ready = false;
}

// Ceiling division, never below one tile: a field 100 texels wide gives (100 + 7) / 8 = 13 tiles.
void InertiaTiles::TileCount(int fieldWidth, int fieldHeight, int& across, int& down) {
  across = std::max(1, (fieldWidth + kTile - 1) / kTile);
  down = std::max(1, (fieldHeight + kTile - 1) / kTile);
}

void InertiaTiles::TileReach(int fieldWidth, int fieldHeight, int renderWidth, int renderHeight, int& across,
                             int& down) {
  // Taps span a share of the frame height, so across the field they cover height / width of its
  // width, plus 3 texels. For 1920 x 1080 into a 240 x 135 field: 0.04 * 0.5625 * 240 + 3 = 8.4
  // texels, so 2 tiles.
  const float aspect = float(std::max(renderHeight, 1)) / float(std::max(renderWidth, 1));
  const float texelsAcross = kTapRadius * aspect * float(fieldWidth) + 3.0f;
  const float texelsDown = kTapRadius * float(fieldHeight) + 3.0f;
  across = static_cast<int>(std::ceil(texelsAcross / kTile));
  down = static_cast<int>(std::ceil(texelsDown / kTile));
}

bool InertiaTiles::Update(GLuint physField, int fieldWidth, int fieldHeight, int renderWidth, int renderHeight,
                          const ffglex::FullScreenQuad& quad) {
  int across = 0, down = 0;
  TileCount(fieldWidth, fieldHeight, across, down);
  // Both targets are remade together when the tile count changes or either is invalid; Release
  // clears `ready` first, so Texture gives 0 until this Update finishes.
  if (largest.width != across || largest.height != down || !largest.Valid() || !spread.Valid()) {
    Release();
    if (!largest.Create(across, down, GL_RGBA32F) || !spread.Create(across, down, GL_RGBA32F)) {
      // No half-made pair is kept.
      Release();
      return false;
    }
  }
  int reachAcross = 0, reachDown = 0;
  TileReach(fieldWidth, fieldHeight, renderWidth, renderHeight, reachAcross, reachDown);
  {
    TextureUnits units;
    glUseProgram(largestProgram.Name());
    units.Bind(largestProgram, "physTex", 0, physField);
    largestProgram.SetInt("tile", kTile);
    DrawQuadInto(largest, quad);
  }
  {
    TextureUnits units;
    glUseProgram(spreadProgram.Name());
    units.Bind(spreadProgram, "tileTex", 0, largest.texture);
    glUniform2i(spreadProgram.Location("reach"), reachAcross, reachDown);
    DrawQuadInto(spread, quad);
  }
  ready = true;
  return true;
}

}  // namespace fx
