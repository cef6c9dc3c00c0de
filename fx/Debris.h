#pragma once
// The debris layer: 96 pieces broken off the effect's own picture where the person's outline moves
// fast, simulated on the GPU (one texel per piece) and drawn as small lit objects composited with
// the effect's picture.
#include <algorithm>
#include <cstddef>

#include "DebrisLayers.h"
#include "DebrisMaterial.h"
#include "FullScreenQuad.h"
#include "GLProgram.h"
#include "RenderTarget.h"

namespace fx {

class Debris {
 public:
  static constexpr int kPieces = 96;
  static constexpr int kTile = 16;  // pixels per side of the draw pass's tiles

  // What a step reads besides the pieces and the effect's picture.
  struct StepInputs {
    GLuint physField = 0;    // rg body velocity
    GLuint maskField = 0;    // r mask, g soft, b wide blur
    GLuint motionField = 0;  // r motion trail; 0 when the framework has no motion field
    float dt = 1.0f / 60.0f;
    float amount = 0.0f;   // `Debris`
    float inertia = 1.0f;  // `Inertia`
    float collide = 1.0f;  // `Collide`
    float ground = 1.0f;   // `Ground`
    int row = 0;           // material row
  };

  bool CompilePrograms();
  void FreePrograms();

  // The picture source at the render size, the tile masks for the output size and, once, the
  // piece states, all cleared; false when a target cannot be made (the frame then goes on
  // without debris).
  bool Ensure(int renderWidth, int renderHeight, int outputWidth, int outputHeight);
  // Releases every target; the next Ensure starts with no pieces.
  void Release();

  // Advances the clock and every piece by `dt`, then takes the pictures of newborn pieces.
  void Step(const StepInputs& in, const ffglex::FullScreenQuad& quad);
  // Draws the final picture into the bound framebuffer with `viewport` (x, y, width, height), the
  // output size Ensure was given: the effect's picture, composited with the pieces where they can
  // show. The material's own program is started at its first draw: it draws each piece over its
  // own box into layers that are then composited. Until the driver has linked it (or when the
  // layers cannot be made) the general program draws, tile by tile.
  void Draw(const GLint viewport[4], float dt, int row, const ffglex::FullScreenQuad& quad);

  // True once the program specialised on material `row` (for the last draw's sizes) draws its
  // frames.
  bool SpecialisedDrawReady(int row) const {
    return specialisedDraw[tapTexels > 0][std::clamp(row, 0, kDebrisMaterials - 1)].Name() != 0;
  }

  // The memory of the layers the last layered draw used (only those its material draws into).
  std::size_t LayerBytes() const { return layers.Bytes(); }
  // Outputs of more pixels than this get half-float layers: at 4K full floats would take 133 MB
  // a layer.
  std::size_t fullFloatLayerPixels = std::size_t(1920) * 1080;

  // False: every frame is drawn by the general program, tile by tile (for a driver that
  // miscompiles the material's own programs).
  bool specialise = true;

  float Aspect() const { return debrisHeight < 1 ? 1.7778f : float(debrisWidth) / float(debrisHeight); }

  RenderTarget debrisSource;
  int debrisWidth = 0, debrisHeight = 0;
  // The four piece-state pairs flip together. The atlas is drawn in place: only the tiles of pieces
  // born in a step change, so it needs no second member.
  RenderTargetPair s0, s1, s2, s3;
  GLuint stateFramebuffers[2] = {};  // member 0 or 1 of the four, drawn by one update pass
  RenderTarget debrisAtlas;
  float debrisTime = 0.0f;
  int debrisFrameCount = 0;

 private:
  bool EnsureStates();
  bool MakeStateFramebuffers();
  bool CompileResolvePrograms();
  bool EnsureBins(int outputWidth, int outputHeight);
  void Flip();
  void SetMaterial(ffglex::GLProgram& program, const DebrisMaterial& m);
  void Bin(const GLint viewport[4], float dt, const DebrisMaterial& m);
  void DrawAtlas(float aspect);
  // Copies the effect's picture into the bound framebuffer's `viewport`.
  void CopySource(const GLint viewport[4], const ffglex::FullScreenQuad& quad);
  // The layered draw's piece program for `row` once the driver has linked it (it is started here on
  // first need); 0 until then or when it fails.
  GLuint LayeredProgram(int row, bool texelTaps);
  void SetDrawUniforms(GLuint program, const GLint viewport[4], float dt, const DebrisMaterial& m);
  void DrawTiled(const GLint viewport[4], float dt, const DebrisMaterial& m, const ffglex::FullScreenQuad& quad);
  // The layered draw: pieces and floor shadows into `layers` over their boxes, then the effect's
  // picture copied and composited with them over the same boxes.
  void DrawLayered(GLuint program, const GLint viewport[4], float dt, const DebrisMaterial& m,
                   const ffglex::FullScreenQuad& quad);
  // What the boxes' vertex stage reads, for the bound `program`.
  void SetBoxUniforms(GLuint program, float width, float height, float dt, const DebrisMaterial& m);
  // Draws the boxes of instances [first, first + count) with the bound program.
  void DrawBoxes(GLuint program, int first, int count);
  GLuint EmptyVertexArray();
  // Copies the current piece states into `pieceBuffer`, the draw program's uniform block.
  void CopyStatesToBuffer();

  ffglex::GLProgram debrisUpdateProgram, debrisAtlasProgram, binProgram, copyProgram;
  // The tiled draw program with the material as uniforms, built with the others; and per material
  // row the layered draw's piece program with the row as constants (only its shape's code runs),
  // built in the driver's background threads where it has them so that no frame waits for it.
  // Second set: the lighting's taps of the effect's picture read as single texels (`tapTexels`).
  ffglex::GLProgram generalDrawProgram;
  ffglex::GLProgram specialisedDraw[2][kDebrisMaterials];
  // 0.05 output heights in texels where the effect's picture has the output's size and that is a
  // whole number of texels, for the last draw; else 0.
  int tapTexels = 0;
  // The layered draw's other passes, the same for every material.
  // The compositing programs read only the layers a material draws into: 1 the colours, 2 the
  // glows, 3 both (index set - 1).
  ffglex::GLProgram layersClearProgram, shadowProgram, resolvePrograms[3];
  DebrisLayers layers;
  // Reads texels as they are, clamped to the edges: for a picture read at texel centres.
  GLuint texelSampler = 0;

  // The piece mask per output tile (`GL_RGBA32UI`, 96 bits used) and the empty vertex array the
  // bin pass draws its instanced quads with.
  RenderTarget bins;
  int binColumns = 0, binRows = 0;
  GLuint emptyVertexArray = 0;
  GLuint pieceBuffer = 0;
};

}  // namespace fx
