/*
 * Runs the debris pieces on the GPU and draws them over the effect's picture. Step renders one
 * update pass that reads the current member of the four state pairs and writes the other member of
 * all four. It then draws atlas tiles from those just-written states and flips every pair. Draw
 * takes one of two paths. The layered path uses a per-material program started on first need: it
 * clears, shadows and draws each piece over its own box into `layers`, then a resolve program
 * composites them over the copied picture. The tiled path ORs pieces into per-tile masks, copies
 * the states into a uniform buffer and draws every tile with the general program. The scoped
 * helper classes save and give back the GL state these passes change.
 */
#include "Debris.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>

#include "Embedded.h"
#include "InternalPass.h"
#include "ScopedBindings.h"

// The shader sources read below with ZOL_TEXT; the quads source is the vertex stage shared by the
// clear, shadow, resolve and layered piece programs.
ZOL_EMBEDDED(zol_glsl_debris_update);
ZOL_EMBEDDED(zol_glsl_debris_atlas);
ZOL_EMBEDDED(zol_glsl_debris_atlas_tiles);
ZOL_EMBEDDED(zol_glsl_debris_bins);
ZOL_EMBEDDED(zol_glsl_debris_bins_fragment);
ZOL_EMBEDDED(zol_glsl_debris_draw);
ZOL_EMBEDDED(zol_glsl_debris_tiles);
ZOL_EMBEDDED(zol_glsl_debris_quads);
ZOL_EMBEDDED(zol_glsl_debris_layers);
ZOL_EMBEDDED(zol_glsl_debris_shadow);
ZOL_EMBEDDED(zol_glsl_debris_layers_clear);
ZOL_EMBEDDED(zol_glsl_debris_resolve);
ZOL_EMBEDDED(zol_glsl_blit);

namespace fx {
namespace {

// 12 x 8 = 96 tiles, as many as `kPieces`, and DrawAtlas draws one instance per piece into this
// target.
constexpr int kAtlasWidth = 384, kAtlasHeight = 256;  // 12 x 8 tiles of 32 x 32
// Shared by BindPieceBlock, which fixes the general draw program's block to it, and by the
// ScopedUniformBlock in DrawTiled, which binds `pieceBuffer` there.
constexpr GLuint kPieceBlockBinding = 0;

// Points a draw program's piece block at its binding; false when the program has no such block.
bool BindPieceBlock(GLuint program) {
  const GLuint block = glGetUniformBlockIndex(program, "DebrisPieces");
  // A false result ends CompilePrograms' chain, so a draw program without the block counts as a
  // failed compile.
  if (block == GL_INVALID_INDEX) return false;
  glUniformBlockBinding(program, block, kPieceBlockBinding);
  return true;
}

// The draw program's material uniforms as constants of `m`.
std::string MaterialConstants(const DebrisMaterial& m) {
  // The same names and order as SetDrawUniforms' list: the general program takes these as
  // uniforms, a specialised program as constants, and the two lists must stay in step.
  const std::pair<const char*, float> values[] = {
      {"mLife", m.mLife},         {"mStretch", m.mStretch}, {"mExpand", m.mExpand}, {"mTwinkle", m.mTwinkle},
      {"mAdditive", m.mAdditive}, {"mQuant", m.mQuant},     {"mFlutA", m.mFlutA},   {"mFlutW", m.mFlutW}};
  std::string text = "#define DEBRIS_MATERIAL\n";
  char line[96];
  for (const auto& [name, value] : values) {
    // `%.9e` prints enough digits for the float to come back exactly, e.g. 0.5 gives "const float
    // mLife = 5.000000000e-01;"; the longest name fits easily in the 96-byte line.
    std::snprintf(line, sizeof line, "const float %s = %.9e;\n", name, double(value));
    text += line;
  }
  return text + "const int mShape = " + std::to_string(m.mShape) + ";\n";
}
// 96 pieces x 4 floats x 4 bytes = 1536 bytes; `pieceBuffer` holds four of these, one per state
// pair.
constexpr GLsizeiptr kStateBytes = Debris::kPieces * 4 * sizeof(float);  // one state texture

// Keeps the host's pixel-pack state while the piece states are read into a buffer.
class ScopedPackState {
 public:
  // Saves the pack buffer, read framebuffer and four pack parameters, then sets alignment 4 and no
  // row length or skips so glReadPixels writes each state row packed from the given offset.
  explicit ScopedPackState(GLuint buffer) {
    glGetIntegerv(GL_PIXEL_PACK_BUFFER_BINDING, &packBuffer);
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readFramebuffer);
    for (int k = 0; k < 4; ++k) glGetIntegerv(kNames[k], &values[k]);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, buffer);
    for (int k = 0; k < 4; ++k) glPixelStorei(kNames[k], k == 0 ? 4 : 0);
  }
  // Restores the read framebuffer too, because CopyStatesToBuffer rebinds it for each state
  // texture.
  ~ScopedPackState() {
    for (int k = 0; k < 4; ++k) glPixelStorei(kNames[k], values[k]);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(readFramebuffer));
    glBindBuffer(GL_PIXEL_PACK_BUFFER, static_cast<GLuint>(packBuffer));
  }
  ScopedPackState(const ScopedPackState&) = delete;
  ScopedPackState& operator=(const ScopedPackState&) = delete;

 private:
  static constexpr GLenum kNames[4] = {GL_PACK_ALIGNMENT, GL_PACK_ROW_LENGTH, GL_PACK_SKIP_ROWS, GL_PACK_SKIP_PIXELS};
  GLint packBuffer = 0, readFramebuffer = 0;
  GLint values[4] = {};
};

// Binds a buffer to a uniform block binding and gives the binding back as it was.
class ScopedUniformBlock {
 public:
  // Saves both the generic uniform buffer binding and the indexed binding with its range, since
  // glBindBufferBase below changes both.
  ScopedUniformBlock(GLuint index, GLuint buffer) : index(index) {
    glGetIntegerv(GL_UNIFORM_BUFFER_BINDING, &generic);
    glGetIntegeri_v(GL_UNIFORM_BUFFER_BINDING, index, &previous);
    glGetInteger64i_v(GL_UNIFORM_BUFFER_START, index, &start);
    glGetInteger64i_v(GL_UNIFORM_BUFFER_SIZE, index, &size);
    glBindBufferBase(GL_UNIFORM_BUFFER, index, buffer);
  }
  ~ScopedUniformBlock() {
    // A nonzero size means the host bound a range there; otherwise the whole-buffer binding (or
    // none) is put back with glBindBufferBase.
    if (previous && size > 0)
      glBindBufferRange(GL_UNIFORM_BUFFER, index, static_cast<GLuint>(previous), start, size);
    else
      glBindBufferBase(GL_UNIFORM_BUFFER, index, static_cast<GLuint>(previous));
    // Last, because the indexed calls above also overwrite the generic binding.
    glBindBuffer(GL_UNIFORM_BUFFER, static_cast<GLuint>(generic));
  }
  ScopedUniformBlock(const ScopedUniformBlock&) = delete;
  ScopedUniformBlock& operator=(const ScopedUniformBlock&) = delete;

 private:
  GLuint index;
  GLint generic = 0, previous = 0;
  GLint64 start = 0, size = 0;
};

// Binds a sampler to a texture unit and gives the unit its previous sampler back.
class ScopedSampler {
 public:
  // The sampler binding can only be queried for the active texture unit, so the unit is switched
  // for the query and the host's active unit is set back before glBindSampler, which names the
  // unit directly.
  ScopedSampler(GLuint unit, GLuint sampler) : unit(unit) {
    GLint active = GL_TEXTURE0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
    glActiveTexture(GL_TEXTURE0 + unit);
    glGetIntegerv(GL_SAMPLER_BINDING, &previous);
    glActiveTexture(static_cast<GLenum>(active));
    glBindSampler(unit, sampler);
  }
  ~ScopedSampler() { glBindSampler(unit, static_cast<GLuint>(previous)); }
  ScopedSampler(const ScopedSampler&) = delete;
  ScopedSampler& operator=(const ScopedSampler&) = delete;

 private:
  GLuint unit;
  GLint previous = 0;
};

// Keeps the blend state and colour masks of the first `kCount` draw buffers and disables blending
// on them; the state comes back at scope end.
class ScopedLayerState {
 public:
  // Covers as many draw buffers as DebrisLayers has layers; Step uses it so the update pass writes
  // its float outputs unblended, and DrawLayered so its blend and mask changes end with the call.
  static constexpr GLuint kCount = DebrisLayers::kCount;
  ScopedLayerState() {
    for (GLuint k = 0; k < kCount; ++k) {
      State& s = saved[k];
      s.enabled = glIsEnabledi(GL_BLEND, k);
      glGetBooleani_v(GL_COLOR_WRITEMASK, k, s.mask);
      glGetIntegeri_v(GL_BLEND_SRC_RGB, k, &s.srcRgb);
      glGetIntegeri_v(GL_BLEND_DST_RGB, k, &s.dstRgb);
      glGetIntegeri_v(GL_BLEND_SRC_ALPHA, k, &s.srcAlpha);
      glGetIntegeri_v(GL_BLEND_DST_ALPHA, k, &s.dstAlpha);
      glGetIntegeri_v(GL_BLEND_EQUATION_RGB, k, &s.equationRgb);
      glGetIntegeri_v(GL_BLEND_EQUATION_ALPHA, k, &s.equationAlpha);
      // The saved state is read first, then blending is turned off on this buffer.
      glDisablei(GL_BLEND, k);
    }
  }
  ~ScopedLayerState() {
    for (GLuint k = 0; k < kCount; ++k) {
      const State& s = saved[k];
      glColorMaski(k, s.mask[0], s.mask[1], s.mask[2], s.mask[3]);
      glBlendFuncSeparatei(k, GLenum(s.srcRgb), GLenum(s.dstRgb), GLenum(s.srcAlpha), GLenum(s.dstAlpha));
      glBlendEquationSeparatei(k, GLenum(s.equationRgb), GLenum(s.equationAlpha));
      if (s.enabled)
        glEnablei(GL_BLEND, k);
      else
        glDisablei(GL_BLEND, k);
    }
  }
  ScopedLayerState(const ScopedLayerState&) = delete;
  ScopedLayerState& operator=(const ScopedLayerState&) = delete;

 private:
  // The defaults match GL's initial values; the constructor overwrites every field with the
  // queried state.
  struct State {
    GLboolean enabled = GL_FALSE;
    GLboolean mask[4] = {GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE};
    GLint srcRgb = GL_ONE, dstRgb = GL_ZERO, srcAlpha = GL_ONE, dstAlpha = GL_ZERO;
    GLint equationRgb = GL_FUNC_ADD, equationAlpha = GL_FUNC_ADD;
  };
  State saved[kCount];
};

// The layers' blending: colours laid over in draw order, glows added, the shadow's darkest kept.
void BlendLayers() {
  // The order of names in DrawLayered's resolve is 0 front, 1 back, 2 glow front, 3 glow back.
  for (GLuint k = 0; k < ScopedLayerState::kCount; ++k) glEnablei(GL_BLEND, k);
  for (GLuint k : {0u, 1u}) {
    glBlendEquationi(k, GL_FUNC_ADD);
    // Premultiplied "over": a later piece with alpha 1 hides what was there, one with alpha 0.25
    // keeps 75% of it.
    glBlendFunci(k, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  }
  // Glow colours add, but alpha keeps the larger value: alphas 0.3 then 0.6 leave 0.6, not 0.9.
  glBlendEquationSeparatei(2, GL_FUNC_ADD, GL_MAX);
  glBlendFunci(2, GL_ONE, GL_ONE);
  glBlendEquationi(3, GL_FUNC_ADD);
  glBlendFunci(3, GL_ONE, GL_ONE);
}

// The boxes' instances: the pieces, their floor shadows, and one box round all the shadows.
constexpr int kShadowInstances = Debris::kPieces, kShadowBandInstance = 2 * Debris::kPieces;

// Which layers a material's pieces draw into: bit 0 the colours (front and back), bit 1 the glows.
int LayerSet(const DebrisMaterial& m) {
  // Shape 4 takes its emissive share from mAdditive, shapes 5 and 6 are fully emissive, every
  // other shape has none.
  const float emissive = m.mShape == 4 ? m.mAdditive : (m.mShape == 5 || m.mShape == 6 ? 1.0f : 0.0f);
  // E.g. shape 4 with mAdditive 0.4 gives 3, shape 5 gives 2, shape 0 gives 1; any finite share
  // sets at least one bit, and DrawLayered indexes `resolvePrograms[set - 1]` with the result.
  return (emissive < 1.0f ? 1 : 0) | (emissive > 0.0f ? 2 : 0);
}

// Lets the passes write every channel of every layer, or, with `only` >= 0, of that layer alone.
void MaskLayers(int only = -1) {
  for (GLuint k = 0; k < ScopedLayerState::kCount; ++k) {
    // E.g. `only` = 2 leaves draw buffer 2 writable and masks buffers 0, 1 and 3 entirely.
    const GLboolean on = only < 0 || k == GLuint(only);
    glColorMaski(k, on, on, on, on);
  }
}

// The floor shadows' blending into `layer`: the darkest kept in alpha; the colour, drawn as 0,
// stays as it is.
void BlendShadows(GLuint layer) {
  // Blending is switched on here because ScopedLayerState disabled it on every layer.
  glEnablei(GL_BLEND, layer);
  glBlendEquationSeparatei(layer, GL_FUNC_ADD, GL_MAX);
  glBlendFunci(layer, GL_ONE, GL_ONE);
}

}  // namespace

bool Debris::CompilePrograms() {
  // Made once and kept until FreePrograms; nearest filtering with clamped edges gives texel-exact
  // reads for the tap and resolve passes.
  if (!texelSampler) {
    glGenSamplers(1, &texelSampler);
    glSamplerParameteri(texelSampler, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glSamplerParameteri(texelSampler, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glSamplerParameteri(texelSampler, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glSamplerParameteri(texelSampler, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  }
  // The && chain stops at the first failure. The specialised layered programs are not built here;
  // LayeredProgram starts each one when a draw first needs it.
  return CompileInternal(debrisUpdateProgram, ZOL_TEXT(zol_glsl_debris_update), "debris update program") &&
         debrisAtlasProgram.Compile(std::string(ZOL_TEXT(zol_glsl_debris_atlas_tiles)),
                                    std::string(ZOL_TEXT(zol_glsl_debris_atlas)), "debris atlas program") &&
         binProgram.Compile(std::string(ZOL_TEXT(zol_glsl_debris_bins)),
                            std::string(ZOL_TEXT(zol_glsl_debris_bins_fragment)), "debris bin program") &&
         CompileInternal(copyProgram, ZOL_TEXT(zol_glsl_blit), "debris copy program") &&
         generalDrawProgram.Compile(std::string(ZOL_TEXT(zol_glsl_debris_tiles)),
                                    std::string(ZOL_TEXT(zol_glsl_debris_draw)), "debris draw program") &&
         BindPieceBlock(generalDrawProgram.Name()) &&
         layersClearProgram.Compile(std::string(ZOL_TEXT(zol_glsl_debris_quads)),
                                    std::string(ZOL_TEXT(zol_glsl_debris_layers_clear)),
                                    "debris layers clear program") &&
         shadowProgram.Compile(std::string(ZOL_TEXT(zol_glsl_debris_quads)),
                               std::string(ZOL_TEXT(zol_glsl_debris_shadow)), "debris shadow program") &&
         CompileResolvePrograms();
}

bool Debris::CompileResolvePrograms() {
  for (int k = 0; k < 3; ++k) {
    std::string fragment(ZOL_TEXT(zol_glsl_debris_resolve));
    // The define goes after the first line; with no newline, `npos + 1` wraps to 0 and it goes
    // first. DEBRIS_LAYERS 1, 2 or 3 matches LayerSet's values.
    fragment.insert(fragment.find('\n') + 1, "#define DEBRIS_LAYERS " + std::to_string(k + 1) + "\n");
    const std::string label = "debris resolve program " + std::to_string(k);
    if (!resolvePrograms[k].Compile(std::string(ZOL_TEXT(zol_glsl_debris_quads)), fragment, label.c_str()))
      return false;
  }
  return true;
}

void Debris::FreePrograms() {
  // Zeroed so a later CompilePrograms makes a new sampler.
  if (texelSampler) glDeleteSamplers(1, &texelSampler);
  texelSampler = 0;
  debrisUpdateProgram.Free();
  debrisAtlasProgram.Free();
  binProgram.Free();
  copyProgram.Free();
  generalDrawProgram.Free();
  // Both sets, with and without texel taps, for every material row.
  for (auto& programs : specialisedDraw)
    for (ffglex::GLProgram& program : programs) program.Free();
  layersClearProgram.Free();
  shadowProgram.Free();
  for (ffglex::GLProgram& program : resolvePrograms) program.Free();
}

GLuint Debris::LayeredProgram(int row, bool texelTaps) {
  // An out-of-range row uses the nearest valid material instead of indexing past the array.
  row = std::clamp(row, 0, kDebrisMaterials - 1);
  ffglex::GLProgram& program = specialisedDraw[texelTaps][row];
  // The compile is started once; later calls only poll it, so a frame never waits for the link.
  if (program.Poll() == ffglex::GLProgram::Status::Empty) {
    // The row's values become constants right after the version line, so the compiler drops the
    // other shapes' code and folds what the row switches off.
    std::string fragment(ZOL_TEXT(zol_glsl_debris_layers));
    const std::string taps = texelTaps ? "#define DEBRIS_TEXEL_TAPS\n" : "";
    fragment.insert(fragment.find('\n') + 1,
                    taps + "#define DEBRIS_ANGLE_SUMS\n" + MaterialConstants(DebrisMaterialRow(row)));
    const std::string label =
        "debris layers program, material " + std::to_string(row) + (texelTaps ? ", texel taps" : "");
    program.StartCompile(std::string(ZOL_TEXT(zol_glsl_debris_quads)), fragment, label.c_str());
  }
  // 0 while the driver is still building the program or when it failed; Draw then takes the tiled
  // path.
  return program.Poll() == ffglex::GLProgram::Status::Ready ? program.Name() : 0;
}

bool Debris::Ensure(int w, int h, int outputWidth, int outputHeight) {
  // The source target follows the render size; the sizes are zeroed before Create so that a
  // failure makes the next call try again.
  if (w != debrisWidth || h != debrisHeight || !debrisSource.Valid()) {
    debrisSource.Release();
    debrisWidth = debrisHeight = 0;
    if (!debrisSource.Create(w, h, GL_RGBA8)) return false;
  }
  // The states are made only once, while the bins follow the output size.
  if (!EnsureStates() || !EnsureBins(outputWidth, outputHeight)) return false;
  // Recorded only once every target exists, so a failed call leaves Ensure to retry the next
  // frame.
  debrisWidth = w;
  debrisHeight = h;
  return true;
}

bool Debris::EnsureStates() {
  // The first member of `s0` stands for the whole set: all pairs and the atlas are made and
  // released together.
  if (s0.member[0].Valid()) return true;
  RenderTargetPair* pairs[4] = {&s0, &s1, &s2, &s3};
  bool made = debrisAtlas.Create(kAtlasWidth, kAtlasHeight, GL_RGBA8);
  // After the first failure `made` stays false and the remaining Create calls are skipped.
  for (RenderTargetPair* pair : pairs) made = made && pair->Create(kPieces, 1, GL_RGBA32F);
  if (!made) {
    // Every pair is released, including any that were made before the failure.
    for (RenderTargetPair* pair : pairs) pair->Release();
    debrisAtlas.Release();
    return false;
  }
  // Cleared so the first step starts from all-zero states and an empty atlas.
  for (RenderTargetPair* pair : pairs) pair->Clear();
  debrisAtlas.Clear();
  return MakeStateFramebuffers();
}

// Per pair member, one framebuffer with that member of all four state textures.
bool Debris::MakeStateFramebuffers() {
  // Restores the host's framebuffer binding when the function returns.
  ffglex::ScopedFBOBinding binding(0);
  glGenFramebuffers(2, stateFramebuffers);
  bool complete = true;
  for (int member = 0; member < 2; ++member) {
    glBindFramebuffer(GL_FRAMEBUFFER, stateFramebuffers[member]);
    const RenderTargetPair* pairs[4] = {&s0, &s1, &s2, &s3};
    GLenum attachments[4];
    for (int k = 0; k < 4; ++k) {
      attachments[k] = GL_COLOR_ATTACHMENT0 + static_cast<GLenum>(k);
      // Attachment k is pair k's texture, s0 to s3, so the update shader's four outputs land in
      // that order.
      glFramebufferTexture2D(GL_FRAMEBUFFER, attachments[k], GL_TEXTURE_2D, pairs[k]->member[member].texture, 0);
    }
    glDrawBuffers(4, attachments);
    // Any incomplete framebuffer releases every target, so EnsureStates will rebuild them all.
    complete = complete && glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  }
  if (complete) return true;
  Release();
  return false;
}

void Debris::Release() {
  debrisSource.Release();
  for (RenderTargetPair* pair : {&s0, &s1, &s2, &s3}) pair->Release();
  if (stateFramebuffers[0]) glDeleteFramebuffers(2, stateFramebuffers);
  stateFramebuffers[0] = stateFramebuffers[1] = 0;
  debrisAtlas.Release();
  bins.Release();
  // Zeroed so EnsureBins sees a mismatch and makes the bins again.
  binColumns = binRows = 0;
  layers.Release();
  if (emptyVertexArray) glDeleteVertexArrays(1, &emptyVertexArray);
  emptyVertexArray = 0;
  // CopyStatesToBuffer makes and sizes the buffer again on next use.
  if (pieceBuffer) glDeleteBuffers(1, &pieceBuffer);
  pieceBuffer = 0;
  // Zeroed so Ensure recreates the source even at the same size.
  debrisWidth = debrisHeight = 0;
}

void Debris::Flip() {
  // Because the pairs always flip together, `s0.index` is the index of all four; Step relies on
  // this for its target.
  for (RenderTargetPair* pair : {&s0, &s1, &s2, &s3}) pair->Flip();
}

GLuint Debris::EmptyVertexArray() {
  if (!emptyVertexArray) glGenVertexArrays(1, &emptyVertexArray);
  return emptyVertexArray;
}

void Debris::SetMaterial(ffglex::GLProgram& p, const DebrisMaterial& m) {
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
  // Wraps the clock so it stays below 4096 seconds for the draw programs' `ptime`.
  debrisTime = std::fmod(debrisTime + in.dt, 4096.0f);
  // Frame 1 gives 1.61803 and frame 2 gives 2.23606; the count is taken modulo 9973, so seeds
  // repeat after that many frames.
  const float seed = float(debrisFrameCount % 9973) * 0.61803f + 1.0f;

  TextureUnits units;
  glUseProgram(debrisUpdateProgram.Name());
  ffglex::GLProgram& u = debrisUpdateProgram;
  units.Bind(u, "fxTex", 0, debrisSource.texture);
  units.Bind(u, "s0Tex", 1, s0.Current().texture);
  units.Bind(u, "s1Tex", 2, s1.Current().texture);
  units.Bind(u, "s2Tex", 3, s2.Current().texture);
  // s3 goes on unit 7 because units 4 to 6 hold the fields.
  units.Bind(u, "s3Tex", 7, s3.Current().texture);
  units.Bind(u, "physTex", 4, in.physField);
  units.Bind(u, "fieldTex", 5, in.maskField);
  // With no motion field, the mask field fills the slot so the sampler still has a texture, and
  // `useMotion` is 0.
  units.Bind(u, "motionTex", 6, in.motionField ? in.motionField : in.maskField);
  u.SetFloat("useMotion", in.motionField ? 1.0f : 0.0f);
  u.SetFloat("dt", in.dt);
  u.SetFloat("amount", in.amount);
  u.SetFloat("inertia", in.inertia);
  u.SetFloat("seed", seed);
  u.SetFloat("aspect", aspect);
  SetMaterial(u, m);
  // The `Collide` input scales the material's own collision value.
  u.SetFloat("mCollide", in.collide * m.mCollide);
  u.SetFloat("mFloor", in.ground);
  {
    // One pass draws all four state textures (the pairs flip together).
    ffglex::ScopedFBOBinding target(stateFramebuffers[s0.index ^ 1]);
    ScopedLayerState layerState;
    // One texel per piece: 96 x 1.
    glViewport(0, 0, kPieces, 1);
    quad.Draw();
  }

  // Before Flip, `Other()` is the state the update has just written, which DrawAtlas reads.
  DrawAtlas(aspect);
  Flip();
}

// Pictures of the pieces born in this step, read from this step's states.
void Debris::DrawAtlas(float aspect) {
  ffglex::ScopedFBOBinding target(debrisAtlas.framebuffer);
  ffglex::ScopedVAOBinding vertexArray(EmptyVertexArray());
  glViewport(0, 0, kAtlasWidth, kAtlasHeight);
  glUseProgram(debrisAtlasProgram.Name());
  TextureUnits units;
  ffglex::GLProgram& a = debrisAtlasProgram;
  units.Bind(a, "fxTex", 0, debrisSource.texture);
  // `Other()` here is this step's output, because Step flips only after the atlas is drawn.
  units.Bind(a, "s0Tex", 1, s0.Other().texture);
  units.Bind(a, "s2Tex", 2, s2.Other().texture);
  a.SetFloat("aspect", aspect);
  // Six vertices per instance with no attributes (an empty vertex array), one instance per piece;
  // the atlas is not cleared, so only the tiles the shader writes change.
  glDrawArraysInstanced(GL_TRIANGLES, 0, 6, kPieces);
}

bool Debris::EnsureBins(int outputWidth, int outputHeight) {
  // Rounds up: a 1920 x 1080 output gives 120 x 68 tiles, since 1080 / 16 = 67.5.
  const int columns = (outputWidth + kTile - 1) / kTile, rows = (outputHeight + kTile - 1) / kTile;
  if (columns == binColumns && rows == binRows && bins.Valid()) return true;
  bins.Release();
  binColumns = binRows = 0;
  // Four 32-bit unsigned channels per tile, enough for one bit per piece.
  if (!bins.Create(columns, rows, GL_RGBA32UI)) return false;
  binColumns = columns;
  binRows = rows;
  return true;
}

void Debris::Bin(const GLint viewport[4], float dt, const DebrisMaterial& m) {
  ffglex::ScopedFBOBinding target(bins.framebuffer);
  glViewport(0, 0, binColumns, binRows);
  const GLuint nothing[4] = {0, 0, 0, 0};
  // Cleared to zero because the OR below only ever sets bits.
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
  // The viewport's size in tiles, e.g. 1920 / 16 = 120 across.
  binProgram.SetVec2("tileScale", float(viewport[2]) / kTile, float(viewport[3]) / kTile);
  binProgram.SetFloat("mStretch", m.mStretch);
  binProgram.SetFloat("mExpand", m.mExpand);
  binProgram.SetFloat("mFlutA", m.mFlutA);
  ffglex::ScopedVAOBinding vertexArray(EmptyVertexArray());
  const GLboolean logicOpWasOn = glIsEnabled(GL_COLOR_LOGIC_OP);
  GLint logicOp = GL_COPY;
  glGetIntegerv(GL_LOGIC_OP_MODE, &logicOp);
  glEnable(GL_COLOR_LOGIC_OP);
  // OR logic lets each piece's quad set its bit in every tile it covers without clearing the bits
  // of pieces drawn before it.
  glLogicOp(GL_OR);
  glDrawArraysInstanced(GL_TRIANGLES, 0, 6, kPieces);
  // The host's logic-op mode and enable state are put back as they were queried.
  glLogicOp(static_cast<GLenum>(logicOp));
  if (!logicOpWasOn) glDisable(GL_COLOR_LOGIC_OP);
}

void Debris::CopyStatesToBuffer() {
  // Made once at its full size: 4 x 1536 = 6144 bytes.
  if (!pieceBuffer) {
    glGenBuffers(1, &pieceBuffer);
    ffglex::ScopedBufferBinding binding(GL_PIXEL_PACK_BUFFER, GL_PIXEL_PACK_BUFFER_BINDING, pieceBuffer);
    glBufferData(GL_PIXEL_PACK_BUFFER, 4 * kStateBytes, nullptr, GL_STREAM_COPY);
  }
  ScopedPackState pack(pieceBuffer);
  const RenderTargetPair* states[4] = {&s0, &s1, &s2, &s3};
  for (int k = 0; k < 4; ++k) {
    // The current member of each pair, i.e. the states the last Step wrote.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, states[k]->member[states[k]->index].framebuffer);
    // With a pack buffer bound, the pointer is a byte offset: s0 to s3 follow each other at 0,
    // 1536, 3072 and 4608.
    glReadPixels(0, 0, kPieces, 1, GL_RGBA, GL_FLOAT, reinterpret_cast<void*>(k * kStateBytes));
  }
}

// Uniforms a specialised program does not have (the material's) have no location and are skipped.
void Debris::SetDrawUniforms(GLuint program, const GLint viewport[4], float dt, const DebrisMaterial& m) {
  // Each name is looked up on every call; a name the program lacks gives location -1, which
  // glUniform calls ignore.
  auto at = [program](const char* name) { return glGetUniformLocation(program, name); };
  glUniform1i(at("fxTex"), 0);
  glUniform1i(at("atlasTex"), 1);
  glUniform1i(at("binTex"), 2);
  // SetBoxUniforms passes null, skipping `viewportRect`, and sets `viewportSize` itself.
  if (viewport) {
    glUniform4f(at("viewportRect"), float(viewport[0]), float(viewport[1]), float(viewport[2]), float(viewport[3]));
    glUniform2f(at("viewportSize"), float(viewport[2]), float(viewport[3]));
  }
  glUniform1f(at("lastDt"), dt);
  glUniform1f(at("aspect"), Aspect());
  glUniform1f(at("ptime"), debrisTime);
  const std::pair<const char*, float> material[] = {
      {"mLife", m.mLife},         {"mStretch", m.mStretch}, {"mExpand", m.mExpand}, {"mTwinkle", m.mTwinkle},
      {"mAdditive", m.mAdditive}, {"mQuant", m.mQuant},     {"mFlutA", m.mFlutA},   {"mFlutW", m.mFlutW}};
  for (const auto& [name, value] : material) glUniform1f(at(name), value);
  glUniform1i(at("mShape"), m.mShape);
}

void Debris::CopySource(const GLint viewport[4], const ffglex::FullScreenQuad& quad) {
  GLint sampleBuffers = 0;
  glGetIntegerv(GL_SAMPLE_BUFFERS, &sampleBuffers);  // of the draw framebuffer
  // The blit path needs a single-sampled target and an exact size match.
  if (sampleBuffers == 0 && viewport[2] == debrisWidth && viewport[3] == debrisHeight) {
    // Same size: a plain copy of the texels, far cheaper than a pass on a software rasteriser.
    GLint readFramebuffer = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readFramebuffer);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, debrisSource.framebuffer);
    glBlitFramebuffer(0, 0, debrisWidth, debrisHeight, viewport[0], viewport[1], viewport[0] + viewport[2],
                      viewport[1] + viewport[3], GL_COLOR_BUFFER_BIT, GL_NEAREST);
    // The read binding is restored; the draw binding was never changed.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(readFramebuffer));
    return;
  }
  // A reduced render size is scaled up; a multisampled framebuffer cannot be blitted into.
  glUseProgram(copyProgram.Name());
  TextureUnits units;
  units.Bind(copyProgram, "src", 0, debrisSource.texture);
  quad.Draw();
}

void Debris::Draw(const GLint viewport[4], float dt, int row, const ffglex::FullScreenQuad& quad) {
  const DebrisMaterial& m = DebrisMaterialRow(row);
  // The lighting's taps, 0.05 picture heights away, fall on texel centres when the effect's picture
  // is the output's size and its height a multiple of 20 (720, 1080 and 2160 lines among them).
  const bool sameSize = viewport[2] == debrisWidth && viewport[3] == debrisHeight;
  // E.g. a same-size 1080-line picture gives 54 texels; 1082 lines give 0 because 1082 is not a
  // multiple of 20.
  tapTexels = sameSize && debrisHeight % 20 == 0 ? debrisHeight / 20 : 0;
  // With `specialise` false, the program is 0 and every frame takes the tiled path.
  const GLuint program = specialise ? LayeredProgram(row, tapTexels > 0) : 0;
  // Above 1920 x 1080 the layers become half floats: 2560 x 1440 = 3,686,400 pixels is over
  // 2,073,600.
  const bool halfFloat = std::size_t(viewport[2]) * std::size_t(viewport[3]) > fullFloatLayerPixels;
  // The layers are only made once a linked program exists, and a failure there also falls back to
  // tiles.
  if (program && layers.Ensure(viewport[2], viewport[3], LayerSet(m), halfFloat))
    DrawLayered(program, viewport, dt, m, quad);
  else
    DrawTiled(viewport, dt, m, quad);
}

void Debris::DrawTiled(const GLint viewport[4], float dt, const DebrisMaterial& m, const ffglex::FullScreenQuad& quad) {
  // Bin sets its own viewport, so the host's viewport is set again before the source copy and the
  // draw.
  Bin(viewport, dt, m);
  glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
  CopySource(viewport, quad);
  CopyStatesToBuffer();
  const GLuint program = generalDrawProgram.Name();
  glUseProgram(program);
  // Binding 0 is where BindPieceBlock pointed the general program's block; the host's binding
  // returns at scope end.
  ScopedUniformBlock pieces(kPieceBlockBinding, pieceBuffer);
  TextureUnits units;
  units.Bind(0, debrisSource.texture);
  units.Bind(1, debrisAtlas.texture);
  units.Bind(2, bins.texture);
  SetDrawUniforms(program, viewport, dt, m);
  ffglex::ScopedVAOBinding vertexArray(EmptyVertexArray());
  // Six vertices per tile, e.g. 120 x 68 tiles need 48,960 vertices.
  glDrawArrays(GL_TRIANGLES, 0, 6 * binColumns * binRows);
}

void Debris::SetBoxUniforms(GLuint program, float width, float height, float dt, const DebrisMaterial& m) {
  SetDrawUniforms(program, nullptr, dt, m);
  auto at = [program](const char* name) { return glGetUniformLocation(program, name); };
  // Units 2 to 5 match where DrawLayered binds the current s0 to s3.
  glUniform1i(at("s0Tex"), 2);
  glUniform1i(at("s1Tex"), 3);
  glUniform1i(at("s2Tex"), 4);
  glUniform1i(at("s3Tex"), 5);
  glUniform2f(at("viewportSize"), width, height);
}

void Debris::DrawBoxes(GLuint program, int first, int count) {
  // The draw's instances always count from 0; `firstInstance` tells the program which range they
  // are. Ranges: 0 for the pieces, kPieces for the shadows, kShadowBandInstance for the box round
  // all shadows.
  glUniform1i(glGetUniformLocation(program, "firstInstance"), first);
  glDrawArraysInstanced(GL_TRIANGLES, 0, 6, count);
}

void Debris::DrawLayered(GLuint program, const GLint viewport[4], float dt, const DebrisMaterial& m,
                         const ffglex::FullScreenQuad& quad) {
  const float width = float(viewport[2]), height = float(viewport[3]);
  const int set = LayerSet(m);
  ffglex::ScopedVAOBinding vertexArray(EmptyVertexArray());
  // Saves and disables blending on the layers' buffers; the saved state comes back when the
  // function returns, after the resolve.
  ScopedLayerState layerState;
  {
    TextureUnits units;
    units.Bind(0, debrisSource.texture);
    units.Bind(1, debrisAtlas.texture);
    const RenderTargetPair* states[4] = {&s0, &s1, &s2, &s3};
    // The current member of each state pair, read by every box pass.
    for (int k = 0; k < 4; ++k) units.Bind(2 + k, states[k]->member[states[k]->index].texture);
    ffglex::ScopedFBOBinding target(layers.framebuffer);
    glViewport(0, 0, viewport[2], viewport[3]);
    // Only the pixels of this frame's boxes are cleared, drawn into and composited, and only the
    // layers the material draws into are bound. Full masks: a partial mask without blending would
    // read every texel first.
    MaskLayers();
    glUseProgram(layersClearProgram.Name());
    SetBoxUniforms(layersClearProgram.Name(), width, height, dt, m);
    // The clear runs over each piece's box and over the one box round all the shadows, matching
    // what is drawn and resolved later.
    DrawBoxes(layersClearProgram.Name(), 0, kPieces);
    DrawBoxes(layersClearProgram.Name(), kShadowBandInstance, 1);
    // The floor shadows before the pieces: in the back layer, the pieces behind are laid over them.
    const int shadowLayer = DebrisLayers::ShadowLayer(set);
    MaskLayers(shadowLayer);
    BlendShadows(GLuint(shadowLayer));
    glUseProgram(shadowProgram.Name());
    SetBoxUniforms(shadowProgram.Name(), width, height, dt, m);
    // Instances kPieces to 2 x kPieces - 1, one shadow per piece.
    DrawBoxes(shadowProgram.Name(), kPieces, kShadowInstances);
    MaskLayers();
    BlendLayers();
    glUseProgram(program);
    SetBoxUniforms(program, width, height, dt, m);
    glUniform1i(glGetUniformLocation(program, "tapTexels"), tapTexels);
    // The picture is also bound on unit 6 with the nearest sampler, so the program can read it
    // both filtered (unit 0) and as single texels.
    units.Bind(6, debrisSource.texture);
    ScopedSampler texels(6, texelSampler);
    glUniform1i(glGetUniformLocation(program, "fxTexels"), 6);
    DrawBoxes(program, 0, kPieces);
    // Blending is turned off before the resolve, which writes into the host's framebuffer.
    for (GLuint k = 0; k < DebrisLayers::kCount; ++k) glDisablei(GL_BLEND, k);
  }
  // The layers' framebuffer binding ended with the scope; the host's viewport is set again for the
  // copy and resolve.
  glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
  CopySource(viewport, quad);
  const bool sameSize = viewport[2] == debrisWidth && viewport[3] == debrisHeight;
  // `set` is 1, 2 or 3, so index 0 to 2 picks the resolve built with that many layer kinds.
  const GLuint resolve = resolvePrograms[set - 1].Name();
  glUseProgram(resolve);
  TextureUnits units;
  units.Bind(0, debrisSource.texture);
  const RenderTargetPair* states[4] = {&s0, &s1, &s2, &s3};
  for (int k = 0; k < 4; ++k) units.Bind(2 + k, states[k]->member[states[k]->index].texture);
  // The layers take units 6 to 9, in the order of `names` below.
  for (int k = 0; k < DebrisLayers::kCount; ++k) units.Bind(6 + k, layers.textures[k]);
  SetBoxUniforms(resolve, width, height, dt, m);
  const char* names[DebrisLayers::kCount] = {"frontTex", "backTex", "glowFrontTex", "glowBackTex"};
  for (int k = 0; k < DebrisLayers::kCount; ++k) glUniform1i(glGetUniformLocation(resolve, names[k]), 6 + k);
  glUniform4f(glGetUniformLocation(resolve, "viewportRect"), float(viewport[0]), float(viewport[1]), width, height);
  // Same size: the picture is read texel-exact. Otherwise sampler 0 leaves the texture's own
  // filtering.
  ScopedSampler texels(0, sameSize ? texelSampler : 0);
  // The resolve covers only the piece boxes and the shadow band; everywhere else the copied
  // picture stays as CopySource drew it.
  DrawBoxes(resolve, 0, kPieces);
  DrawBoxes(resolve, kShadowBandInstance, 1);
}

}  // namespace fx
