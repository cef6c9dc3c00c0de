// The framework's analysis fields through real pixels: probe effects show the mask field, the
// stabilised input, the motion reveal and the physics field, and the host read-back is compared
// with values worked out here from the passes' formulas.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "GLTest.h"
#include "Pixels.h"
#include "Probe.h"

namespace {

using zoltest::HostPicture;
using zoltest::ToByte;

float Smoothstep(float a, float b, float x) {
  const float t = std::clamp((x - a) / (b - a), 0.0f, 1.0f);
  return t * t * (3.0f - 2.0f * t);
}

// What an 8-bit target keeps of a value.
float Stored(float v) {
  return ToByte(v) / 255.0f;
}

class AnalysisFieldsTest : public zoltest::ProbeTest {
 protected:
  void TearDown() override {
    ProbeTest::TearDown();
    unsetenv("ZOL_PROBE_KIND");
    unsetenv("ZOL_PROBE_OWN_MOTION");
    unsetenv("ZOL_PROBE_PRE");
    unsetenv("ZOL_PROBE_STATE");
    unsetenv("FX_FACE_SYNC");
    unsetenv("FX_HOST_TIME");
  }

  // A probe instance whose `kind` is its EffectKind.
  std::unique_ptr<zolfx::RenderSession> StartProbe(const std::string& shader, int w, int h, int kind = 2) {
    setenv("ZOL_PROBE_KIND", std::to_string(kind).c_str(), 1);
    return ProbeTest::StartProbe(shader, w, h);
  }
};

const char* kOpaqueRed = "void main() { fragColor = vec4(1.0, 0.0, 0.0, 1.0); }\n";
const char* kPassThrough = "void main() { fragColor = texture(inputTexture, i_uv); }\n";

// ---- Motion reveal ----

TEST_F(AnalysisFieldsTest, StillPictureUnderMotionRevealIsTheUntouchedInput) {
  // The effect paints everything red, so any sampler reading the wrong texture or any trail on a
  // still picture shows.
  const zolfx::Image input = zolfx::Resize(zoltest::LoadSample("astronaut.jpg"), 96, 96);
  auto s = StartProbe(kOpaqueRed, 96, 96);
  Set(*s, "Motion_Mode", std::string("Motion"));
  for (int frame = 0; frame < 6; ++frame) {
    Render(*s, input, frame / 60.0);
    EXPECT_LE(zoltest::MaxChannelDifference(s->ReadOutput(), input), 1) << "frame " << frame;
  }
  // The face effect draws its style on the astronaut's face; nothing moves, so nothing shows.
  setenv("FX_FACE_SYNC", "1", 1);
  const zolfx::Image face = zolfx::Resize(zoltest::LoadSample("astronaut.jpg"), 160, 160);
  auto f = StartSession(160, 160);
  Set(*f, "Motion_Mode", std::string("Motion"));
  f->SetInput(face);
  for (int frame = 0; frame < 3; ++frame) {
    ASSERT_TRUE(f->RenderFrame(frame / 60.0));
    EXPECT_LE(zoltest::MaxChannelDifference(f->ReadOutput(), face), 1) << "face effect, frame " << frame;
  }
}

TEST_F(AnalysisFieldsTest, MovingPatchShowsTheEffectWhereItMovedAndTheTrailFades) {
  // A white 32 x 32 patch on black jumps from x 8..39 to x 80..111 in frame 4 and stays there.
  const int w = 128, h = 64;
  auto picture = [&](int x0) {
    zolfx::Image img = zoltest::SolidImage(w, h, 0, 0, 0);
    for (int y = 16; y < 48; ++y)
      for (int x = x0; x < x0 + 32; ++x) img.Pixel(x, y)[0] = img.Pixel(x, y)[1] = img.Pixel(x, y)[2] = 255;
    return img;
  };
  const zolfx::Image before = picture(8), after = picture(80);
  for (float decay : {0.6f, 0.0f}) {
    SCOPED_TRACE("Motion_Decay " + std::to_string(decay));
    auto s = StartProbe(kOpaqueRed, w, h);
    Set(*s, "Motion_Mode", std::string("Motion"));
    Set(*s, "Motion_Decay", decay);
    for (int frame = 0; frame < 4; ++frame) Render(*s, before, frame / 60.0);
    HostPicture out = Render(*s, after, 4 / 60.0);
    const std::vector<uint8_t> input = zolfx::ToHostPixels(after);
    // Both places the patch changed show the effect; everything a texel or more away is the input.
    int strays = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const bool changed = y >= 15 && y <= 48 && ((x >= 7 && x <= 40) || (x >= 79 && x <= 112));
        const int deep = y >= 18 && y <= 45 && ((x >= 10 && x <= 37) || (x >= 82 && x <= 109));
        if (deep) {
          ASSERT_EQ(out.Byte(x, y, 0), 255) << x << "," << y;
          ASSERT_EQ(out.Byte(x, y, 1), 0) << x << "," << y;
        } else if (!changed) {
          for (int c = 0; c < 3; ++c) strays += std::abs(out.Byte(x, y, c) - input[(y * w + x) * 4 + c]) > 1;
        }
      }
    EXPECT_EQ(strays, 0);
    // Still frames: the trail at the old patch's centre decays by Motion_Decay per 1/60 s (each
    // frame stored in 8 bits) and shows through smoothstep(0.02, 0.5, trail).
    float trail = 1.0f;
    for (int frame = 5; frame < 9; ++frame) {
      out = Render(*s, after, frame / 60.0);
      trail = Stored(trail * decay);
      EXPECT_NEAR(out.Byte(24, 32, 0), ToByte(Smoothstep(0.02f, 0.5f, trail)), 2) << "frame " << frame;
    }
  }
}

// ---- The mask field ----

TEST_F(AnalysisFieldsTest, MaskFieldFollowsScopeSourceAndKey) {
  // field(): r mask, a premultiplied luma; a uniform picture gives a uniform field.
  const char* shader = "void main() { vec4 f = field(i_uv / maxUV); fragColor = vec4(f.r, f.a, f.g, 1.0); }\n";
  const float key = 128 / 255.0f;
  auto lumaKey = [&](int grey) { return Smoothstep(key - 0.04f, key + 0.04f, grey / 255.0f); };
  struct Case {
    const char* scope;
    const char* source;
    int grey, alpha;
    float mask;
  };
  const Case cases[] = {
      {"Full Frame", "Luma Key", 20, 128, 1.0f},
      {"Person", "Alpha (ZolAlpha)", 200, 128, 128 / 255.0f},
      {"Person", "Alpha (ZolAlpha)", 200, 0, 0.0f},
      {"Person", "Luma Key", 128, 255, 0.5f},  // grey at the key: half way
      {"Person", "Luma Key", 117, 255, 0.0f},  // below the band
      {"Person", "Luma Key", 133, 255, lumaKey(133)},
      {"Person", "Luma Key", 139, 255, 1.0f},  // above the band
      {"Person", "Luma Key", 200, 0, 0.0f},    // bright but transparent
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.scope) + " / " + c.source + " grey " + std::to_string(c.grey) + " alpha " +
                 std::to_string(c.alpha));
    auto s = StartProbe(shader, 32, 18, 0);
    Set(*s, "Scope", std::string(c.scope));
    Set(*s, "Mask_Source", std::string(c.source));
    Set(*s, "Luma_Key", key);
    const zolfx::Image input = zoltest::SolidImage(32, 18, c.grey, c.grey, c.grey, c.alpha);
    HostPicture out;
    for (int frame = 0; frame < 3; ++frame) out = Render(*s, input, frame / 60.0);
    const int premultiplied = zolfx::ToHostPixels(input)[0];
    EXPECT_NEAR(out.Byte(16, 9, 0), ToByte(c.mask), 1) << "mask";
    EXPECT_NEAR(out.Byte(16, 9, 2), ToByte(c.mask), 1) << "soft mask";
    EXPECT_NEAR(out.Byte(16, 9, 1), premultiplied, 1) << "luma";
  }
}

TEST_F(AnalysisFieldsTest, EdgeSmoothingCalmsAFlickeringKeyEdge) {
  // The key's alpha flickers between 0.6 and 0.8. The stabilised copy follows at
  // 1 - keep + smoothstep(0.1, 0.45, jump) per frame, keep = (0.9 E)^(60 dt), after two frames
  // without history; with E = 0 it is the input itself.
  for (float smooth : {0.0f, 0.8f}) {
    SCOPED_TRACE("Edge_Smooth " + std::to_string(smooth));
    auto s = StartProbe(kPassThrough, 16, 16, 0);
    Set(*s, "Edge_Smooth", smooth);
    const float keep = 0.9f * smooth;
    float alpha = 0.0f;
    for (int frame = 0; frame < 10; ++frame) {
      const int in = frame % 2 ? 204 : 153;
      const float c = in / 255.0f;
      const float k = std::clamp(1.0f - keep + Smoothstep(0.1f, 0.45f, std::fabs(c - alpha)), 0.0f, 1.0f);
      alpha = Stored(frame >= 2 ? alpha + (c - alpha) * k : c);
      const HostPicture out = Render(*s, zoltest::SolidImage(16, 16, 255, 255, 255, in), frame / 60.0);
      EXPECT_NEAR(out.Byte(8, 8, 3), ToByte(alpha), 1) << "frame " << frame;
      EXPECT_NEAR(out.Byte(8, 8, 0), ToByte(alpha), 1) << "frame " << frame;  // white keeps its colour
    }
    if (smooth > 0.0f) {
      EXPECT_LT(std::fabs(alpha - 0.7f), 0.05f);  // the flicker is calmed
    }
  }
}

// ---- The physics field ----

// A keyed disc moving right one pixel per frame for 10 frames, then standing still.
zolfx::Image MovingDisc(int frame) {
  return zoltest::DiscImage(128, 72, 40.0f + std::min(frame, 10), 36.0f, 14.0f);
}

TEST_F(AnalysisFieldsTest, BodyVelocityAndSpringFollowAMovingFigure) {
  // r, g: the spring displacement (0.5 + 5 D); b: the body velocity along x (0.5 + 0.1 v).
  const char* shader =
      "void main() {\n"
      "  vec2 p = i_uv / maxUV;\n"
      "  fragColor = vec4(0.5 + 5.0 * inertiaD(p), 0.5 + 0.1 * bodyVel(p).x, 1.0);\n"
      "}\n";
  for (float inertia : {1.0f, 0.0f}) {
    SCOPED_TRACE("Inertia " + std::to_string(inertia));
    auto s = StartProbe(shader, 128, 72, 0);
    Set(*s, "Inertia", inertia);
    float largestD = 0.0f, fastest = 0.0f, slowest = 0.0f, settledD = 0.0f;
    for (int frame = 0; frame < 100; ++frame) {
      const HostPicture out = Render(*s, MovingDisc(frame), frame / 60.0);
      float frameD = 0.0f;
      for (int y = 0; y < 72; ++y)
        for (int x = 0; x < 128; ++x) {
          for (int c = 0; c < 2; ++c) frameD = std::max(frameD, std::fabs(out.Byte(x, y, c) - 127.5f) / (5 * 255.0f));
          const float v = (out.Byte(x, y, 2) - 127.5f) / (0.1f * 255.0f);
          if (frame <= 10) fastest = std::max(fastest, v), slowest = std::min(slowest, v);
        }
      largestD = std::max(largestD, frameD);
      if (frame == 99) settledD = frameD;
    }
    // The disc moves 1 / 128 of the picture per 1/60 s: 0.47 uv per second. The flow of a blurred
    // edge that steps several field texels a frame is rough, but right in sign and size.
    const float speed = 60.0f / 128.0f;
    EXPECT_GT(fastest, 0.5f * speed);
    EXPECT_LT(fastest, 2.0f * speed);
    EXPECT_LT(-slowest, 0.5f * fastest);  // little moves backwards
    if (inertia > 0.0f) {
      EXPECT_GT(largestD, 0.005f);          // the spring lags behind the body...
      EXPECT_LE(largestD, 0.08f + 0.001f);  // ...within its limit...
      EXPECT_LT(settledD, 0.002f);          // ...and swings back once the body stands still
    } else {
      EXPECT_LT(largestD, 0.001f);  // never driven
    }
  }
}

int MaxDifference(const HostPicture& a, const HostPicture& b) {
  int most = 0;
  for (size_t i = 0; i < a.px.size() && i < b.px.size(); ++i) most = std::max(most, std::abs(a.px[i] - b.px[i]));
  return most;
}

TEST_F(AnalysisFieldsTest, UnreadFieldsRestAndRestartAsNew) {
  // A keyed disc that keeps moving right. With `Inertia` 0 and `Studio_3D` 0 nothing reads the
  // mask or the physics field; `Studio_3D` relights from the mask field and swings its key light
  // with the body's velocity. Each reader reads its field at no weight: it is computed every frame.
  struct Case {
    const char* field;
    const char* reader;
    int kind;
    float edgeSmooth;  // above 0 the mask field keeps a history of its own
  };
  // "Full Frame" relights from the luma of the mask field; there edge smoothing leaves the picture
  // alone (in "Person" it smooths the picture's alpha with a history of its own).
  const Case cases[] = {
      {"physics", "void main() { fragColor = texture(inputTexture, i_uv) + 0.0 * bodyVel(i_uv).x; }\n", 0, 0.0f},
      {"mask", "void main() { fragColor = texture(inputTexture, i_uv) + 0.0 * field(i_uv).r; }\n", 2, 0.8f},
  };
  auto disc = [](int frame) { return zoltest::DiscImage(128, 72, 30.0f + 1.5f * frame, 36.0f, 14.0f); };
  setenv("FX_HOST_TIME", "1", 1);  // the outline's grain follows the frames' time, not the clock
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    auto start = [&](const char* shader, float studio3D) {
      auto s = StartProbe(shader, 128, 72, c.kind);
      Set(*s, "Inertia", 0.0f);
      Set(*s, "Edge_Smooth", c.edgeSmooth);
      Set(*s, "Studio_3D", studio3D);
      return s;
    };
    // Relit for 5 frames, then unread for 5.
    auto resting = start(kPassThrough, 1.0f);
    auto reading = start(c.reader, 1.0f);
    auto relitThroughout = start(kPassThrough, 1.0f);
    for (int frame = 0; frame < 10; ++frame) {
      if (frame == 5) {
        Set(*resting, "Studio_3D", 0.0f);
        Set(*reading, "Studio_3D", 0.0f);
      }
      const HostPicture out = Render(*resting, disc(frame), frame / 60.0);
      EXPECT_LE(MaxDifference(out, Render(*reading, disc(frame), frame / 60.0)), 1) << "frame " << frame;
      Render(*relitThroughout, disc(frame), frame / 60.0);
    }
    // Switched on, the field starts over exactly as in an instance made now.
    Set(*resting, "Studio_3D", 1.0f);
    auto fresh = start(kPassThrough, 1.0f);
    int historyShows = 0;
    for (int frame = 10; frame < 16; ++frame) {
      const HostPicture out = Render(*resting, disc(frame), frame / 60.0),
                        want = Render(*fresh, disc(frame), frame / 60.0);
      EXPECT_LE(MaxDifference(out, want), 1) << "frame " << frame;
      historyShows = std::max(historyShows, MaxDifference(Render(*relitThroughout, disc(frame), frame / 60.0), want));
    }
    EXPECT_GE(historyShows, 4);  // a field with a history would show
  }
}

TEST_F(AnalysisFieldsTest, MotionFieldShowsWhereThePictureMoved) {
  // g of the motion field: this frame's motion. A white patch jumps right between frames 3 and 4.
  const char* shader = "void main() { fragColor = vec4(vec3(motionAt(i_uv / maxUV).g), 1.0); }\n";
  auto patch = [](int x0) {
    zolfx::Image img = zoltest::SolidImage(128, 64, 0, 0, 0);
    for (int y = 16; y < 48; ++y)
      for (int x = x0; x < x0 + 32; ++x) img.Pixel(x, y)[0] = img.Pixel(x, y)[1] = img.Pixel(x, y)[2] = 255;
    return img;
  };
  auto s = StartProbe(shader, 128, 64);
  for (int frame = 0; frame < 4; ++frame) EXPECT_EQ(Render(*s, patch(8), frame / 60.0).Byte(24, 32, 0), 0);
  const HostPicture out = Render(*s, patch(80), 4 / 60.0);
  EXPECT_EQ(out.Byte(24, 32, 0), 255);  // where the patch left
  EXPECT_EQ(out.Byte(96, 32, 0), 255);  // where it arrived
  EXPECT_EQ(out.Byte(60, 32, 0), 0);    // black before and after
  EXPECT_EQ(out.Byte(24, 4, 0), 0);
}

// ---- Sizes and samplers ----

TEST_F(AnalysisFieldsTest, FieldsHaveBoundedSizeAtAnyViewport) {
  // The field's height in rows: r = height mod 256, g = height div 256.
  const char* shader =
      "void main() {\n"
      "  float rows = floor(1.0 / fieldTexel.y + 0.5);\n"
      "  fragColor = vec4(mod(rows, 256.0) / 255.0, floor(rows / 256.0) / 255.0, 1.0 / fieldTexel.x / 1020.0, 1.0);\n"
      "}\n";
  struct Case {
    int w, h, rows;
  };
  const Case cases[] = {{64, 36, 270}, {90, 160, 853}, {1, 1, 480},  {4000, 100, 16},
                        {6, 622, 960}, {1, 758, 960},  {3, 700, 960}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    auto s = StartProbe(shader, c.w, c.h);
    const HostPicture out = Render(*s, zoltest::SolidImage(8, 8, 90, 120, 150), 0.0);
    EXPECT_EQ(out.Byte(0, 0, 0) + 256 * out.Byte(0, 0, 1), c.rows);
    EXPECT_EQ(out.Byte(0, 0, 2), 120);  // always 480 wide
  }
}

TEST_F(AnalysisFieldsTest, SamplersWithoutAFieldReadBlack) {
  // An effect with its own motion parameters, a pre and a state pass: every sampler whose field
  // does not exist in a pass must read black, never the white input on unit 0.
  const char* shader =
      "vec3 missing(vec2 p) {\n"
      "  return motionAt(p).rgb + echoAt(0, p).rgb + echoAt(1, p).rgb + echoAt(2, p).rgb + echoAt(3, p).rgb +\n"
      "         texture(revealField, p).rgb + texture(brandTex, p).rgb + texture(brandLogo, p).rgb;\n"
      "}\n"
      "vec4 fxPre(vec2 p) { return vec4(missing(p) + stateAt(p).rgb + preAt(p).rgb, 1.0); }\n"
      "vec4 fxState(vec2 p) { return vec4(missing(p), 1.0); }\n"
      "void main() {\n"
      "  vec2 p = i_uv / maxUV;\n"
      "  fragColor = vec4(missing(p), 1.0) + vec4(preAt(p).rgb, 0.0) + vec4(stateAt(p).rgb, 0.0);\n"
      "}\n";
  setenv("ZOL_PROBE_OWN_MOTION", "1", 1);
  setenv("ZOL_PROBE_PRE", "8x8", 1);
  setenv("ZOL_PROBE_STATE", "1", 1);
  zoltest::SetProbeShader(shader);
  // This instance's parameter list differs from the one the client read first, so nothing is set
  // by name; its defaults draw at full scale.
  auto s = std::make_unique<zolfx::RenderSession>(zoltest::ProbePlugin(), 32, 32);
  std::string error;
  ASSERT_TRUE(s->Start(error)) << error;
  for (int frame = 0; frame < 2; ++frame) {
    const HostPicture out = Render(*s, zoltest::SolidImage(32, 32, 255, 255, 255), frame / 60.0);
    for (int c = 0; c < 3; ++c) EXPECT_EQ(out.Byte(16, 16, c), 0) << "frame " << frame << " channel " << c;
  }
}

}  // namespace
