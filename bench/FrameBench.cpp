// Frame times at 1280 x 720 on this machine: a bare one-pass copy, the framework with a
// pass-through effect, the framework's own passes around an effect that draws nothing, and the
// face effect per style with 1, 8 and 24 scripted faces; plus the render thread's frame time while
// the detector is artificially slow. `process_cpu_ms` is the CPU time of every thread per frame:
// on llvmpipe that is the GPU's work, and it is steadier than wall time on a shared machine.
// After the runs a table gives every frame (wall and process CPU time) as a ratio to the bare copy of
// the same run, and the
// style-switching run its worst frame as a ratio to the median frame of the style switched to.
#include <benchmark/benchmark.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "AnalysisFields.h"
#include "Debris.h"
#include "EglContext.h"
#include "Embedded.h"
#include "Face.h"
#include "FullScreenQuad.h"
#include "GLProgram.h"
#include "PluginRegistration.h"
#include "RenderSession.h"
#include "RenderTarget.h"
#include "Stabiliser.h"

ZOL_EMBEDDED(zol_glsl_internal_vertex);
ZOL_EMBEDDED(zol_glsl_blit);

namespace {

constexpr int kWidth = 1280, kHeight = 720;

zolfx::EglContext& Context() {
  static zolfx::EglContext context;
  static bool made = [] {
    std::string error;
    return context.Create(error);
  }();
  (void)made;
  return context;
}

const zolfx::PluginClient& Face() {
  static zolfx::PluginClient client = [] {
    zolfx::PluginClient c;
    c.Attach(&plugMain);
    return c;
  }();
  return client;
}

zolfx::Image Picture() {
  zolfx::Image img;
  img.width = kWidth;
  img.height = kHeight;
  img.rgba.resize(size_t(kWidth) * kHeight * 4);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      uint8_t* p = img.Pixel(x, y);
      p[0] = uint8_t(x * 255 / kWidth);
      p[1] = uint8_t(y * 255 / kHeight);
      p[2] = 128;
      p[3] = 255;
    }
  return img;
}

// Detections laid out in a grid, `faces` of them; `delayMs` makes every detection that slow.
std::atomic<int> g_faces{1};
std::atomic<int> g_delayMs{0};

int* GridDetector(unsigned char* result, unsigned char*, int width, int height, int) {
  if (g_delayMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(g_delayMs.load()));
  const int n = g_faces, columns = n <= 1 ? 1 : (n <= 8 ? 4 : 6), rows = (n + columns - 1) / columns;
  std::memcpy(result, &n, 4);
  for (int i = 0; i < n; ++i) {
    const int cw = width / columns, ch = height / rows, w = cw / 2, h = ch * 2 / 3;
    const int x = (i % columns) * cw + cw / 4, y = (i / columns) * ch + ch / 6;
    const int16_t r[16] = {95,
                           int16_t(x),
                           int16_t(y),
                           int16_t(w),
                           int16_t(h),
                           int16_t(x + w * 3 / 10),
                           int16_t(y + h * 4 / 10),
                           int16_t(x + w * 7 / 10),
                           int16_t(y + h * 4 / 10),
                           int16_t(x + w / 2),
                           int16_t(y + h * 6 / 10),
                           int16_t(x + w * 35 / 100),
                           int16_t(y + h * 8 / 10),
                           int16_t(x + w * 65 / 100),
                           int16_t(y + h * 8 / 10),
                           0};
    std::memcpy(result + 4 + 32 * i, r, sizeof r);
  }
  return reinterpret_cast<int*>(result);
}

double CpuMs(clockid_t clock) {
  timespec t;
  clock_gettime(clock, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}
double ThreadCpuMs() {
  return CpuMs(CLOCK_THREAD_CPUTIME_ID);
}
double ProcessCpuMs() {
  return CpuMs(CLOCK_PROCESS_CPUTIME_ID);
}

void BM_BareCopy(benchmark::State& state) {
  Context();
  ffglex::GLProgram copy;
  copy.Compile(std::string(ZOL_TEXT(zol_glsl_internal_vertex)), std::string(ZOL_TEXT(zol_glsl_blit)), "copy");
  ffglex::FullScreenQuad quad;
  quad.Initialise();
  GLuint tex[2], fbo;
  glGenTextures(2, tex);
  const zolfx::Image picture = Picture();
  for (int i = 0; i < 2; ++i) {
    glBindTexture(GL_TEXTURE_2D, tex[i]);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kWidth, kHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE, picture.rgba.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  }
  glGenFramebuffers(1, &fbo);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, tex[1], 0);
  glViewport(0, 0, kWidth, kHeight);
  glUseProgram(copy.Name());
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, tex[0]);
  copy.SetInt("src", 0);
  double cpu = 0;
  for (auto _ : state) {
    const double c0 = ProcessCpuMs();
    quad.Draw();
    glFinish();
    cpu += ProcessCpuMs() - c0;
  }
  state.counters["process_cpu_ms"] = benchmark::Counter(cpu / double(state.iterations()));
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glDeleteFramebuffers(1, &fbo);
  glDeleteTextures(2, tex);
  quad.Release();
  copy.Free();
}
BENCHMARK(BM_BareCopy)->Unit(benchmark::kMillisecond)->UseRealTime();

// Frame time of a started session; `cpu` reports the render thread's own CPU time per frame.
void RunFrames(benchmark::State& state, zolfx::RenderSession& s, int warmUpFrames = 30) {
  double t = 0;
  for (int i = 0; i < warmUpFrames; ++i) s.RenderFrame(t += 1.0 / 60);  // targets exist, tracks are drawn
  glFinish();
  double cpu = 0, all = 0;
  for (auto _ : state) {
    const double c0 = ThreadCpuMs(), a0 = ProcessCpuMs();
    s.RenderFrame(t += 1.0 / 60);
    cpu += ThreadCpuMs() - c0;
    glFinish();
    all += ProcessCpuMs() - a0;
  }
  state.counters["render_thread_cpu_ms"] = benchmark::Counter(cpu / double(state.iterations()));
  state.counters["process_cpu_ms"] = benchmark::Counter(all / double(state.iterations()));
}

// A probe instance (tests/fixtures/ProbeEffect.cpp) at 1280 x 720 drawing the test picture at
// full scale; null, with the benchmark skipped, when it cannot start. The probe reads its
// environment when it is loaded and when it is instantiated.
std::unique_ptr<zolfx::RenderSession> StartProbe(benchmark::State& state, zolfx::PluginClient& probe) {
  std::string error;
  auto s = probe.Load(ZOL_PROBE_PATH, error) ? std::make_unique<zolfx::RenderSession>(probe, kWidth, kHeight) : nullptr;
  if (!s || !s->Start(error)) {
    state.SkipWithError(error.c_str());
    return nullptr;
  }
  s->SetParameter("Render_Scale", "Full", error);
  s->SetInput(Picture());
  return s;
}

// A probe started with `text` as its effect, with or without the 3D block.
std::unique_ptr<zolfx::RenderSession> StartProbeWith(benchmark::State& state, zolfx::PluginClient& probe,
                                                     const char* text, bool with3D) {
  const std::string shader = "/tmp/zol_bench_effect_" + std::to_string(getpid()) + ".glsl";
  if (FILE* f = std::fopen(shader.c_str(), "w")) {
    std::fputs(text, f);
    std::fclose(f);
  }
  setenv("ZOL_PROBE_SHADER", shader.c_str(), 1);
  if (!with3D) setenv("ZOL_PROBE_NO_3D", "1", 1);
  auto s = StartProbe(state, probe);
  unsetenv("ZOL_PROBE_SHADER");
  unsetenv("ZOL_PROBE_NO_3D");
  std::remove(shader.c_str());
  return s;
}

// The framework with a pass-through effect, broken down by what it computes. Arguments: 0 as the
// probe comes (generic inertia at `Inertia` 1: mask field, physics, inertia tiles and the main
// pass's nine taps); 1 `Inertia` 0 (no field is read: the main pass alone); 2 an effect that reads
// the body's velocity at no weight (mask field and physics, no tiles and no taps).
void BM_FrameworkPassThrough(benchmark::State& state) {
  Context();
  const char* passThrough = "void main() { fragColor = texture(inputTexture, i_uv); }\n";
  const char* readsPhysics = "void main() { fragColor = texture(inputTexture, i_uv) + 0.0 * bodyVel(i_uv).x; }\n";
  zolfx::PluginClient probe;
  auto s = StartProbeWith(state, probe, state.range(0) == 2 ? readsPhysics : passThrough, true);
  if (!s) return;
  std::string error;
  if (state.range(0) == 1) s->SetParameter("Inertia", 0.0f, error);
  RunFrames(state, *s);
  const char* labels[] = {"generic inertia", "Inertia 0", "physics read, no taps"};
  state.SetLabel(labels[state.range(0)]);
}
BENCHMARK(BM_FrameworkPassThrough)->DenseRange(0, 2, 1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The framework's own passes around an effect that draws nothing (no 3D block, no generic
// inertia): the frame less one full-size pass. Arguments: motion reveal off or on, `Scope`
// "Full Frame" (no stabilised copy) or "Person" (a full-size stabilised copy every frame).
void BM_FrameworkPasses(benchmark::State& state) {
  Context();
  zolfx::PluginClient probe;
  auto s = StartProbeWith(
      state, probe,
      "// draws nothing; mentions inertia so the wrapper adds none\nvoid main() { fragColor = vec4(0.0); }\n", false);
  if (!s) return;
  std::string error;
  s->SetParameter("Motion_Mode", state.range(0) ? "Motion" : "No Motion", error);
  s->SetParameter("Scope", state.range(1) ? "Person" : "Full Frame", error);
  RunFrames(state, *s);
  state.SetLabel(std::string(state.range(0) ? "motion on" : "motion off") + ", " +
                 (state.range(1) ? "Person" : "Full Frame"));
}
BENCHMARK(BM_FrameworkPasses)
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(1.0);

// A picture texture at 1280 x 720 for the passes benchmarked alone: the test picture with a soft
// keyed ellipse (alpha) that moves a few pixels a frame when `moving`.
class BenchPicture {
 public:
  BenchPicture() {
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kWidth, kHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);
    for (int k = 0; k < 2; ++k) {
      frames[k] = Picture();
      const float cx = 600.0f + 12.0f * k, cy = 380.0f;
      for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
          const float d = std::hypot((x - cx) / 220.0f, (y - cy) / 300.0f);
          const float a = std::clamp((1.05f - d) * 10.0f, 0.0f, 1.0f);
          uint8_t* p = frames[k].Pixel(x, y);
          for (int c = 0; c < 3; ++c) p[c] = uint8_t(p[c] * a + 0.5f);
          p[3] = uint8_t(255 * a + 0.5f);
        }
    }
  }
  ~BenchPicture() { glDeleteTextures(1, &texture); }
  // Uploads the picture of frame `n` (two alternate when moving).
  void Show(int n, bool moving) {
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE,
                    frames[moving ? n % 2 : 0].rgba.data());
    glBindTexture(GL_TEXTURE_2D, 0);
  }
  FFGLTextureStruct Host() const { return {kWidth, kHeight, kWidth, kHeight, texture}; }

  GLuint texture = 0;

 private:
  zolfx::Image frames[2];
};

// Times `frame` (GL work only; the picture upload of each frame is not counted) with real and
// process CPU time per frame.
template <class Frame>
void TimePasses(benchmark::State& state, BenchPicture& picture, bool moving, Frame frame) {
  int n = 0;
  for (int warmUp = 0; warmUp < 4; ++warmUp) {  // the driver compiles the programs at their first draws
    picture.Show(n++, moving);
    frame();
  }
  glFinish();
  double all = 0;
  for (auto _ : state) {
    picture.Show(n++, moving);
    glFinish();
    const double a0 = ProcessCpuMs();
    const auto t0 = std::chrono::steady_clock::now();
    frame();
    glFinish();
    all += ProcessCpuMs() - a0;
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
  }
  state.counters["process_cpu_ms"] = benchmark::Counter(all / double(state.iterations()));
}

// The analysis fields at 1280 x 720 with their programs and quad, released when the benchmark ends.
struct FieldsAlone {
  fx::AnalysisFields fields;
  ffglex::FullScreenQuad quad;

  bool Start(benchmark::State& state) {
    bool fresh = false;
    if (fields.CompilePrograms(true) && quad.Initialise() && fields.Ensure(kWidth, kHeight, true, fresh)) return true;
    state.SkipWithError("field targets or programs");
    return false;
  }
  ~FieldsAlone() {
    fields.FreePrograms();
    fields.Release();
    quad.Release();
  }
};

// The `fields` group alone at 1280 x 720 (its passes run 480 texels wide): mask field, blurs and
// smoothing, the motion field (with motion on) and the physics. Arguments: motion off or on,
// `Scope` "Full Frame" or "Person" (the alpha mask of a keyed figure that moves between frames).
void BM_FieldPasses(benchmark::State& state) {
  Context();
  const bool motion = state.range(0) != 0, person = state.range(1) != 0;
  FieldsAlone alone;
  if (!alone.Start(state)) return;
  fx::AnalysisFields& fields = alone.fields;
  ffglex::FullScreenQuad& quad = alone.quad;
  BenchPicture picture;
  fx::MaskSettings mask;
  mask.mode = person ? 0 : 2;
  mask.amin = person ? 0.28f : 1.0f;
  const fx::TextureView input{picture.texture, 1.0f, 1.0f};
  TimePasses(state, picture, person, [&] {
    fields.RunMask(input, mask, quad);
    if (motion) fields.RunMotion(input, 0.6f, 0.92f, quad);
    fields.RunPhysics(1.0f / 60.0f, 1.0f, quad);
  });
  state.SetLabel(std::string(motion ? "motion on" : "motion off") + ", " + (person ? "Person" : "Full Frame"));
}
BENCHMARK(BM_FieldPasses)->ArgsProduct({{0, 1}, {0, 1}})->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(1.0);

// Each step of the `fields` group alone (keyed figure moving): 0 mask field with blurs and
// smoothing, 1 motion field, 2 physics.
void BM_FieldStep(benchmark::State& state) {
  Context();
  FieldsAlone alone;
  if (!alone.Start(state)) return;
  fx::AnalysisFields& fields = alone.fields;
  ffglex::FullScreenQuad& quad = alone.quad;
  BenchPicture picture;
  const fx::TextureView input{picture.texture, 1.0f, 1.0f};
  const int step = static_cast<int>(state.range(0));
  TimePasses(state, picture, true, [&] {
    if (step == 0) fields.RunMask(input, fx::MaskSettings{}, quad);
    if (step == 1) fields.RunMotion(input, 0.6f, 0.92f, quad);
    if (step == 2) fields.RunPhysics(1.0f / 60.0f, 1.0f, quad);
  });
  const char* const names[3] = {"mask, blurs, smoothing", "motion", "physics"};
  state.SetLabel(names[step]);
}
BENCHMARK(BM_FieldStep)->DenseRange(0, 2, 1)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(0.5);

// The `stab` group alone at 1280 x 720 for `Scope` "Person" (keyed figure moving): the full-size
// stabilised copy, and with motion on the full-size reveal trail.
void BM_StabPasses(benchmark::State& state) {
  Context();
  const bool motion = state.range(0) != 0;
  fx::Stabiliser stab;
  ffglex::FullScreenQuad quad;
  if (!stab.CompilePrograms() || !quad.Initialise()) {
    state.SkipWithError("stabiliser programs");
    return;
  }
  BenchPicture picture;
  fx::StabSettings s;
  s.smoothEdges = true;
  s.motionOn = motion;
  s.withReveal = true;
  s.amin = 0.28f;
  const FFGLTextureStruct host = picture.Host();
  TimePasses(state, picture, true, [&] { stab.Run(host, kWidth, kHeight, 1.0f, s, quad); });
  state.SetLabel(motion ? "stabilise and reveal" : "stabilise");
  stab.FreePrograms();
  stab.Release();
  quad.Release();
}
BENCHMARK(BM_StabPasses)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(1.0);

// A face instance at 1280 x 720 with `faces` grid detections on the test picture; null, with the
// benchmark skipped, when it cannot start.
std::unique_ptr<zolfx::RenderSession> StartFace(benchmark::State& state, int faces) {
  Context();
  ::Face::UseDetector(&GridDetector);
  g_faces = faces;
  g_delayMs = 0;
  auto s = std::make_unique<zolfx::RenderSession>(Face(), kWidth, kHeight);
  std::string error;
  if (!s->Start(error)) {
    state.SkipWithError(error.c_str());
    return nullptr;
  }
  s->SetParameter("Detection", 3.0f, error);
  s->SetParameter("Render_Scale", 1.0f, error);
  s->SetInput(Picture());
  return s;
}

// Renders until the instance draws with the programs for its settings (the specialised program,
// and its quiet variant in tiles unless FX_NO_TILES is set), at most 300 frames. Without faces
// the quiet program draws everything.
int WarmUpFrames(zolfx::RenderSession& s, bool faces = true) {
  const auto& fx = *static_cast<const FXBase*>(static_cast<CFFGLPlugin*>(s.Instance()));
  const bool tiles = !std::getenv("FX_NO_TILES");
  double t = 0;
  int frames = 0;
  while (frames < 300 && !((fx.DrewSpecialised() || !faces) && (fx.DrewQuiet() || !tiles))) {
    s.RenderFrame(t += 1.0 / 60);
    ++frames;
  }
  return frames;
}

// A frame of each style with 1, 8 and 24 grid faces; with 0 faces the quiet program draws every
// tile, the floor a style's frame cannot go below.
void BM_FaceStyle(benchmark::State& state) {
  auto s = StartFace(state, static_cast<int>(state.range(1)));
  if (!s) return;
  std::string error;
  s->SetParameter("Style", static_cast<float>(state.range(0)), error);
  WarmUpFrames(*s, state.range(1) > 0);
  RunFrames(state, *s, 6);
  state.SetLabel(Face().FindParameter("Style")->options[state.range(0)] + ", " + std::to_string(state.range(1)) +
                 " faces");
}
BENCHMARK(BM_FaceStyle)
    ->ArgsProduct({benchmark::CreateDenseRange(0, 10, 1), {0, 1, 8, 24}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(0.5);

// The debris passes alone at 1280 x 720 with all 96 pieces alive, spread over the picture: one
// step (four update passes and the atlas) and the draw into the output by the material's own
// program. Second argument 0: the pieces the material spawns, sizes from its own row and ages
// spread over a whole life (the last half melting into its end blur); 1: every material with the
// same pieces, 0.01 to 0.03 picture heights across and all at 0.9 of their life.
void BM_DebrisPasses(benchmark::State& state) {
  Context();
  fx::Debris debris;
  ffglex::FullScreenQuad quad;
  RenderTarget output;
  if (!debris.CompilePrograms() || !quad.Initialise() || !debris.Ensure(kWidth, kHeight, kWidth, kHeight) ||
      !output.Create(kWidth, kHeight, GL_RGBA8)) {
    state.SkipWithError("debris targets or programs");
    return;
  }
  {
    // The effect's picture, and the pieces, moving and turning.
    const zolfx::Image picture = Picture();
    glBindTexture(GL_TEXTURE_2D, debris.debrisSource.texture);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, picture.rgba.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    const fx::DebrisMaterial& m = fx::DebrisMaterialRow(static_cast<int>(state.range(0)));
    const bool uniform = state.range(1) != 0;
    std::vector<float> s[4];
    for (int i = 0; i < fx::Debris::kPieces; ++i) {
      const float x = (i % 12 + 0.5f) / 12.0f, y = (i / 12 + 0.5f) / 8.0f;
      const float spread = (i % 5) / 4.0f;
      const float size = uniform ? 0.01f + 0.02f * spread : m.mSizeMin + (m.mSizeMax - m.mSizeMin) * spread;
      // Every age from newborn to nearly dead, in an order unrelated to place and size; the pieces
      // live a thousand times their material's life, so the ages hold over the timed frames.
      const float life = uniform ? 0.9f : 1.0f - std::fmod(0.61803f * float(i), 0.95f);
      const float piece[4][4] = {{x, y, 0.2f * std::sin(float(i)), 0.3f * std::cos(float(i))},
                                 {life, 0.5f, 0.3f * i, 1.0f},
                                 {size, float(i), 0.0f, 1000.0f},
                                 {0.6f * std::sin(0.7f * i), 0.0f, 0.2f * i, 0.5f}};
      for (int k = 0; k < 4; ++k) s[k].insert(s[k].end(), piece[k], piece[k] + 4);
    }
    RenderTargetPair* pairs[4] = {&debris.s0, &debris.s1, &debris.s2, &debris.s3};
    for (int k = 0; k < 4; ++k) {
      glBindTexture(GL_TEXTURE_2D, pairs[k]->Current().texture);
      glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, fx::Debris::kPieces, 1, GL_RGBA, GL_FLOAT, s[k].data());
    }
    glBindTexture(GL_TEXTURE_2D, 0);
  }
  // No body, no body velocity: the 96 pieces stay the ones above.
  GLuint nothing = 0;
  glGenTextures(1, &nothing);
  glBindTexture(GL_TEXTURE_2D, nothing);
  const float zero[4] = {0, 0, 0, 0};
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, 1, 1, 0, GL_RGBA, GL_FLOAT, zero);
  glBindTexture(GL_TEXTURE_2D, 0);
  fx::Debris::StepInputs in;
  in.physField = in.maskField = nothing;
  in.amount = 0.0f;
  in.row = static_cast<int>(state.range(0));
  const GLint viewport[4] = {0, 0, kWidth, kHeight};
  glBindFramebuffer(GL_FRAMEBUFFER, output.framebuffer);
  // The driver compiles the programs at their first draws, the material's own draw program in the
  // background: the frames are timed once it draws.
  for (int warmUp = 0; warmUp < 3 || (!debris.SpecialisedDrawReady(in.row) && warmUp < 1000); ++warmUp) {
    debris.Step(in, quad);
    debris.Draw(viewport, in.dt, in.row, quad);
    glFinish();
  }
  glFinish();
  double all = 0;
  for (auto _ : state) {
    const double a0 = ProcessCpuMs();
    debris.Step(in, quad);
    debris.Draw(viewport, in.dt, in.row, quad);
    glFinish();
    all += ProcessCpuMs() - a0;
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  state.counters["process_cpu_ms"] = benchmark::Counter(all / double(state.iterations()));
  state.SetLabel(Face().FindParameter("Material")->options[in.row + 2] +
                 (state.range(1) ? ", uniform sizes" : ", own sizes"));
  glDeleteTextures(1, &nothing);
  debris.FreePrograms();
  debris.Release();
  output.Release();
  quad.Release();
}
BENCHMARK(BM_DebrisPasses)
    ->ArgsProduct({{0, 3, 7}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(1.0);

// Switching `Style` while playing: each style for four frames, every style in turn. The first
// round meets every specialised program for the first time (the driver compiles it); later rounds
// find them in the instance's cache. Counters: the worst switching frame of a round over the
// median of the frames that follow it in the same style.
void BM_StyleSwitch(benchmark::State& state) {
  auto session = StartFace(state, static_cast<int>(state.range(0)));
  if (!session) return;
  zolfx::RenderSession& s = *session;
  std::string error;
  double t = 0;
  for (int i = 0; i < 6; ++i) s.RenderFrame(t += 1.0 / 60);
  glFinish();
  auto frameMs = [&] {
    const auto t0 = std::chrono::steady_clock::now();
    s.RenderFrame(t += 1.0 / 60);
    glFinish();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  };
  int round = 0;
  double firstRoundWorst = 0, laterWorst = 0;
  for (auto _ : state) {
    double worst = 0;
    for (int style = 0; style <= 10; ++style) {
      s.SetParameter("Style", static_cast<float>(style), error);
      const double switchMs = frameMs();
      std::vector<double> steady;
      for (int i = 0; i < 3; ++i) steady.push_back(frameMs());
      std::sort(steady.begin(), steady.end());
      worst = std::max(worst, switchMs / steady[1]);
    }
    if (round++ == 0)
      firstRoundWorst = worst;
    else
      laterWorst = std::max(laterWorst, worst);
  }
  state.counters["first_round_worst_ratio"] = firstRoundWorst;
  state.counters["later_rounds_worst_ratio"] = laterWorst;
  state.SetLabel(std::to_string(state.range(0)) + " faces");
}
BENCHMARK(BM_StyleSwitch)->Arg(1)->Arg(24)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

// The render thread must not wait for the detector: frame times with a 100 ms detector match
// those with an instant one.
void BM_SlowDetector(benchmark::State& state) {
  Context();
  ::Face::UseDetector(&GridDetector);
  g_faces = 24;
  g_delayMs = static_cast<int>(state.range(0));
  zolfx::RenderSession s(Face(), kWidth, kHeight);
  std::string error;
  if (!s.Start(error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  s.SetParameter("Style", 0.0f, error);
  s.SetParameter("Render_Scale", 1.0f, error);
  s.SetInput(Picture());
  RunFrames(state, s);
  g_delayMs = 0;
}
BENCHMARK(BM_SlowDetector)->Arg(0)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

// The capture's share of the render thread: one frame starts a read-back, the next collects it
// and hands it over; the worker is stood in for by clearing the hand-off at once.
void BM_CaptureStep(benchmark::State& state) {
  Context();
  DetectionCapture capture;
  capture.Initialise();
  ffglex::FullScreenQuad quad;
  quad.Initialise();
  const zolfx::Image picture = Picture();
  GLuint texture;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kWidth, kHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE, picture.rgba.data());
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glBindTexture(GL_TEXTURE_2D, 0);
  const FFGLTextureStruct input{kWidth, kHeight, kWidth, kHeight, texture};
  DetectionExchange exchange;
  double cpu = 0;
  for (auto _ : state) {
    const double c0 = ThreadCpuMs();
    capture.startCapture(input, kWidth, kHeight, static_cast<int>(state.range(0)), exchange, quad);
    cpu += ThreadCpuMs() - c0;
    std::lock_guard<std::mutex> lock(exchange.mutex);
    exchange.framePending = false;
  }
  state.counters["render_thread_cpu_ms"] = benchmark::Counter(cpu / double(state.iterations()));
  capture.Release();
  quad.Release();
  glDeleteTextures(1, &texture);
}
BENCHMARK(BM_CaptureStep)->DenseRange(0, 4, 1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The console output, then each frame's wall time as a ratio to the bare copy of the same run.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      const std::string name = run.benchmark_name();
      if (run.error_occurred || run.iterations == 0) continue;
      if (name.rfind("BM_StyleSwitch", 0) == 0 || name.rfind("BM_CaptureStep", 0) == 0) continue;  // not frames
      const double ms = run.GetAdjustedRealTime();
      const auto cpu = run.counters.find("process_cpu_ms");
      const double cpuMs = cpu == run.counters.end() ? 0.0 : double(cpu->second);
      if (name.rfind("BM_BareCopy", 0) == 0) {
        bareMs = ms;
        bareCpuMs = cpuMs;
      }
      rows.push_back({name, run.report_label, ms, cpuMs});
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    if (bareMs <= 0) return;
    std::printf("\nFrame time as a ratio to the bare copy (%.2f ms, process CPU %.2f ms) of this run\n", bareMs,
                bareCpuMs);
    std::printf("%-55s %-28s %10s %8s %10s %9s\n", "benchmark", "label", "ms", "ratio", "cpu ms", "cpu ratio");
    for (const Row& r : rows) {
      std::printf("%-55s %-28s %10.2f %8.2f", r.name.c_str(), r.label.c_str(), r.ms, r.ms / bareMs);
      if (r.cpuMs > 0 && bareCpuMs > 0) std::printf(" %10.2f %9.2f", r.cpuMs, r.cpuMs / bareCpuMs);
      std::printf("\n");
    }
  }

 private:
  struct Row {
    std::string name, label;
    double ms, cpuMs;
  };
  std::vector<Row> rows;
  double bareMs = 0, bareCpuMs = 0;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
