#include "Debris.h"

#include <cmath>

#include "Embedded.h"
#include "InternalPass.h"
#include "ScopedBindings.h"

ZOL_EMBEDDED(zol_glsl_debris_update);
ZOL_EMBEDDED(zol_glsl_debris_atlas);
ZOL_EMBEDDED(zol_glsl_debris_bins);
ZOL_EMBEDDED(zol_glsl_debris_bins_fragment);
ZOL_EMBEDDED(zol_glsl_debris_draw);

namespace fx {
namespace {

constexpr int kAtlasWidth = 384, kAtlasHeight = 256;  // 12 x 8 tiles of 32 x 32

}  // namespace

bool Debris::CompilePrograms() {
  return CompileInternal(debrisUpdateProgram, ZOL_TEXT(zol_glsl_debris_update), "debris update program") &&
         CompileInternal(debrisDrawProgram, ZOL_TEXT(zol_glsl_debris_draw), "debris draw program") &&
         CompileInternal(debrisAtlasProgram, ZOL_TEXT(zol_glsl_debris_atlas), "debris atlas program") &&
         binProgram.Compile(std::string(ZOL_TEXT(zol_glsl_debris_bins)),
                            std::string(ZOL_TEXT(zol_glsl_debris_bins_fragment)), "debris bin program");
}

void Debris::FreePrograms() {
  debrisUpdateProgram.Free();
  debrisDrawProgram.Free();
  debrisAtlasProgram.Free();
  binProgram.Free();
}

bool Debris::Ensure(int w, int h, int outputWidth, int outputHeight) {
  if (w != debrisWidth || h != debrisHeight || !debrisSource.Valid()) {
    debrisSource.Release();
    debrisWidth = debrisHeight = 0;
    if (!debrisSource.Create(w, h, GL_RGBA8)) return false;
  }
  if (!EnsureStates() || !EnsureBins(outputWidth, outputHeight)) return false;
  debrisWidth = w;
  debrisHeight = h;
  return true;
}

bool Debris::EnsureStates() {
  if (s0.member[0].Valid()) return true;
  RenderTargetPair* pairs[5] = {&s0, &s1, &s2, &s3, &debrisAtlas};
  for (int m = 0; m < 2; ++m)
    for (int k = 0; k < 5; ++k) {
      const bool atlas = k == 4;
      if (!pairs[k]->member[m].Create(atlas ? kAtlasWidth : kPieces, atlas ? kAtlasHeight : 1,
                                      atlas ? GL_RGBA8 : GL_RGBA32F)) {
        for (RenderTargetPair* pair : pairs) pair->Release();
        return false;
      }
    }
  for (RenderTargetPair* pair : pairs) pair->Clear();
  return true;
}

void Debris::Release() {
  debrisSource.Release();
  for (RenderTargetPair* pair : {&s0, &s1, &s2, &s3, &debrisAtlas}) pair->Release();
  bins.Release();
  binColumns = binRows = 0;
  if (emptyVertexArray) glDeleteVertexArrays(1, &emptyVertexArray);
  emptyVertexArray = 0;
  debrisWidth = debrisHeight = 0;
}

void Debris::Flip() {
  for (RenderTargetPair* pair : {&s0, &s1, &s2, &s3, &debrisAtlas}) pair->Flip();
}

void Debris::SetMaterial(ffglex::GLProgram& p, const DebrisMaterial& m, bool forDraw) {
  if (forDraw) {
    p.SetFloat("mLife", m.mLife);
    p.SetFloat("mStretch", m.mStretch);
    p.SetFloat("mExpand", m.mExpand);
    p.SetFloat("mTwinkle", m.mTwinkle);
    p.SetFloat("mAdditive", m.mAdditive);
    p.SetFloat("mQuant", m.mQuant);
    p.SetFloat("mFlutA", m.mFlutA);
    p.SetFloat("mFlutW", m.mFlutW);
    p.SetInt("mShape", m.mShape);
    return;
  }
  p.SetFloat("mG", m.mG);
  p.SetFloat("mTau", m.mTau);
  p.SetFloat("mInherit", m.mInherit);
  p.SetFloat("mPop", m.mPop);
  p.SetFloat("mSpin", m.mSpin);
  p.SetFloat("mLife", m.mLife);
  p.SetFloat("mSizeMin", m.mSizeMin);
  p.SetFloat("mSizeMax", m.mSizeMax);
  p.SetFloat("mSpawn", m.mSpawn);
  p.SetFloat("mDrip", m.mDrip);
  p.SetFloat("mTurb", m.mTurb);
  p.SetFloat("mSizeBy", m.mSizeBy);
  p.SetFloat("mRest", m.mRest);
  p.SetFloat("mFric", m.mFric);
}

void Debris::Step(const StepInputs& in, const ffglex::FullScreenQuad& quad) {
  const DebrisMaterial& m = DebrisMaterialRow(in.row);
  const float aspect = Aspect();
  debrisFrameCount += 1;
  debrisTime = std::fmod(debrisTime + in.dt, 4096.0f);
  const float seed = float(debrisFrameCount % 9973) * 0.61803f + 1.0f;

  TextureUnits units;
  glUseProgram(debrisUpdateProgram.Name());
  ffglex::GLProgram& u = debrisUpdateProgram;
  units.Bind(u, "fxTex", 0, debrisSource.texture);
  units.Bind(u, "s0Tex", 1, s0.Current().texture);
  units.Bind(u, "s1Tex", 2, s1.Current().texture);
  units.Bind(u, "s2Tex", 3, s2.Current().texture);
  units.Bind(u, "s3Tex", 7, s3.Current().texture);
  units.Bind(u, "physTex", 4, in.physField);
  units.Bind(u, "fieldTex", 5, in.maskField);
  units.Bind(u, "motionTex", 6, in.motionField ? in.motionField : in.maskField);
  u.SetFloat("useMotion", in.motionField ? 1.0f : 0.0f);
  u.SetFloat("dt", in.dt);
  u.SetFloat("amount", in.amount);
  u.SetFloat("inertia", in.inertia);
  u.SetFloat("seed", seed);
  u.SetFloat("aspect", aspect);
  SetMaterial(u, m, false);
  u.SetFloat("mCollide", in.collide * m.mCollide);
  u.SetFloat("mFloor", in.ground);
  RenderTargetPair* states[4] = {&s0, &s1, &s2, &s3};
  for (int stage = 0; stage < 4; ++stage) {
    u.SetInt("stage", stage);
    DrawQuadInto(states[stage]->Other(), quad);
  }

  glUseProgram(debrisAtlasProgram.Name());
  ffglex::GLProgram& a = debrisAtlasProgram;
  units.Bind(a, "fxTex", 0, debrisSource.texture);
  units.Bind(a, "prevAtlas", 1, debrisAtlas.Current().texture);
  units.Bind(a, "s0Tex", 2, s0.Other().texture);
  units.Bind(a, "s2Tex", 3, s2.Other().texture);
  a.SetFloat("aspect", aspect);
  DrawQuadInto(debrisAtlas.Other(), quad);
  Flip();
}

bool Debris::EnsureBins(int outputWidth, int outputHeight) {
  const int columns = (outputWidth + kTile - 1) / kTile, rows = (outputHeight + kTile - 1) / kTile;
  if (columns == binColumns && rows == binRows && bins.Valid()) return true;
  bins.Release();
  binColumns = binRows = 0;
  if (!bins.Create(columns, rows, GL_RGBA32UI)) return false;
  binColumns = columns;
  binRows = rows;
  return true;
}

void Debris::Bin(const GLint viewport[4], float dt, const DebrisMaterial& m) {
  ffglex::ScopedFBOBinding target(bins.framebuffer);
  glViewport(0, 0, binColumns, binRows);
  const GLuint nothing[4] = {0, 0, 0, 0};
  glClearBufferuiv(GL_COLOR, 0, nothing);
  glUseProgram(binProgram.Name());
  TextureUnits units;
  units.Bind(binProgram, "s0Tex", 0, s0.Current().texture);
  units.Bind(binProgram, "s1Tex", 1, s1.Current().texture);
  units.Bind(binProgram, "s2Tex", 2, s2.Current().texture);
  units.Bind(binProgram, "s3Tex", 3, s3.Current().texture);
  binProgram.SetFloat("aspect", Aspect());
  binProgram.SetFloat("lastDt", dt);
  binProgram.SetVec2("tiles", float(binColumns), float(binRows));
  binProgram.SetVec2("tileScale", float(viewport[2]) / kTile, float(viewport[3]) / kTile);
  binProgram.SetFloat("mStretch", m.mStretch);
  binProgram.SetFloat("mExpand", m.mExpand);
  binProgram.SetFloat("mFlutA", m.mFlutA);
  if (!emptyVertexArray) glGenVertexArrays(1, &emptyVertexArray);
  ffglex::ScopedVAOBinding vertexArray(emptyVertexArray);
  const GLboolean logicOpWasOn = glIsEnabled(GL_COLOR_LOGIC_OP);
  GLint logicOp = GL_COPY;
  glGetIntegerv(GL_LOGIC_OP_MODE, &logicOp);
  glEnable(GL_COLOR_LOGIC_OP);
  glLogicOp(GL_OR);
  glDrawArraysInstanced(GL_TRIANGLES, 0, 6, kPieces);
  glLogicOp(static_cast<GLenum>(logicOp));
  if (!logicOpWasOn) glDisable(GL_COLOR_LOGIC_OP);
}

void Debris::Draw(const GLint viewport[4], float dt, int row, const ffglex::FullScreenQuad& quad) {
  const DebrisMaterial& m = DebrisMaterialRow(row);
  Bin(viewport, dt, m);

  glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
  glUseProgram(debrisDrawProgram.Name());
  ffglex::GLProgram& d = debrisDrawProgram;
  TextureUnits units;
  units.Bind(d, "fxTex", 0, debrisSource.texture);
  units.Bind(d, "atlasTex", 1, debrisAtlas.Current().texture);
  units.Bind(d, "s0Tex", 2, s0.Current().texture);
  units.Bind(d, "s1Tex", 3, s1.Current().texture);
  units.Bind(d, "s2Tex", 4, s2.Current().texture);
  units.Bind(d, "s3Tex", 5, s3.Current().texture);
  units.Bind(d, "binTex", 6, bins.texture);
  d.SetVec2("tileScale", float(viewport[2]) / kTile, float(viewport[3]) / kTile);
  d.SetFloat("lastDt", dt);
  d.SetFloat("aspect", Aspect());
  d.SetFloat("ptime", debrisTime);
  SetMaterial(d, m, true);
  quad.Draw();
}

}  // namespace fx
