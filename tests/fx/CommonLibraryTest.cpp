// The framework's common shader library and main wrapper, seen through real pixels: probe effects
// (tests/fx/probes) evaluate the helpers inside the assembled main pass and the host read-back is
// compared with values worked out here.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "GLTest.h"
#include "Pixels.h"
#include "Probe.h"

namespace {

// ---- float32 imitations of the GLSL hashes (same operation order as the shader) ----

float Fract(float x) {
  return x - std::floor(x);
}

float Hash11(float p) {
  p = Fract(p * 0.1031f);
  p *= p + 33.33f;
  p *= p + p;
  return Fract(p);
}

struct Q3 {
  float x, y, z;
};

// q += dot(q, q.<swizzle> + 33.33) for the two swizzles the hashes use.
Q3 AddDot(Q3 q, const Q3& s) {
  const float d = q.x * (s.x + 33.33f) + q.y * (s.y + 33.33f) + q.z * (s.z + 33.33f);
  return {q.x + d, q.y + d, q.z + d};
}

Q3 Seed(float x, float y, float kx, float ky, float kz) {
  return {Fract(x * kx), Fract(y * ky), Fract(x * kz)};
}

std::vector<float> Hash21(float x, float y) {
  Q3 q = Seed(x, y, 0.1031f, 0.1031f, 0.1031f);
  q = AddDot(q, {q.y, q.z, q.x});
  return {Fract((q.x + q.y) * q.z)};
}

std::vector<float> Hash22(float x, float y) {
  Q3 q = Seed(x, y, 0.1031f, 0.1030f, 0.0973f);
  q = AddDot(q, {q.y, q.z, q.x});
  return {Fract((q.x + q.y) * q.z), Fract((q.x + q.z) * q.y)};
}

std::vector<float> Hash32(float x, float y) {
  Q3 q = Seed(x, y, 0.1031f, 0.1030f, 0.0973f);
  q = AddDot(q, {q.y, q.x, q.z});
  return {Fract((q.x + q.y) * q.z), Fract((q.x + q.z) * q.y), Fract((q.y + q.z) * q.x)};
}

float Mix(float a, float b, float t) {
  return a + (b - a) * t;
}

float ValueNoise(float x, float y) {
  const float ix = std::floor(x), iy = std::floor(y);
  const float fx = x - ix, fy = y - iy;
  const float ux = fx * fx * (3.0f - 2.0f * fx), uy = fy * fy * (3.0f - 2.0f * fy);
  const float a = Hash21(ix, iy)[0], b = Hash21(ix + 1.0f, iy)[0];
  const float c = Hash21(ix, iy + 1.0f)[0], d = Hash21(ix + 1.0f, iy + 1.0f)[0];
  return Mix(Mix(a, b, ux), Mix(c, d, ux), uy);
}

float Smoothstep(float a, float b, float x) {
  const float t = std::clamp((x - a) / (b - a), 0.0f, 1.0f);
  return t * t * (3.0f - 2.0f * t);
}

// Distance on the unit circle: fract() results near 1 and near 0 are neighbours.
float WrappedDistance(float a, float b) {
  const float d = std::fabs(a - b);
  return std::min(d, 1.0f - d);
}

using zoltest::HostPicture;
using zoltest::ToByte;

class CommonLibraryTest : public zoltest::GLTest {
 protected:
  void TearDown() override { unsetenv("ZOL_PROBE_SHADER"); }

  // A probe instance running tests/fx/probes/<probe>, drawing straight into the host framebuffer.
  std::unique_ptr<zolfx::RenderSession> StartProbe(const std::string& probe, int w, int h) {
    setenv("ZOL_PROBE_SHADER", zoltest::SourcePath("tests/fx/probes/" + probe).c_str(), 1);
    auto s = std::make_unique<zolfx::RenderSession>(zoltest::ProbePlugin(), w, h);
    std::string error;
    EXPECT_TRUE(s->Start(error)) << error;
    Set(*s, "Render_Scale", std::string("Full"));
    return s;
  }

  HostPicture Render(zolfx::RenderSession& s, const zolfx::Image& input, double seconds = 0.0) {
    s.SetInput(input);
    EXPECT_TRUE(s.RenderFrame(seconds));
    return {s.ReadHostPixels(), s.Width()};
  }
};

// ---- Hashes and noise ----

TEST_F(CommonLibraryTest, HashesAndValueNoiseMatchFloat32Reference) {
  // Bands of 8 rows in probes/hashes.glsl; arguments a = px * 0.25 - (8, 1).
  struct Band {
    const char* name;
    std::function<std::vector<float>(float, float)> reference;
  };
  const Band bands[] = {
      {"hash11", [](float x, float y) { return std::vector<float>{Hash11(x + 16.0f * y)}; }},
      {"hash21", Hash21},
      {"hash22", Hash22},
      {"hash32", Hash32},
      {"vnoise", [](float x, float y) { return std::vector<float>{ValueNoise(x * 1.5f, y * 1.5f)}; }},
  };
  const int w = 32, h = 40;
  auto s = StartProbe("hashes.glsl", w, h);
  const HostPicture out = Render(*s, zoltest::SolidImage(w, h, 0, 0, 0));
  // Three steps of 8 bits cover the output rounding plus the last bits a fused multiply-add
  // may change inside the chaotic hash arithmetic; a wrong constant or swizzle is far off.
  const float tolerance = 3.0f / 255.0f;
  for (int b = 0; b < 5; ++b) {
    SCOPED_TRACE(bands[b].name);
    int mismatches = 0;
    float lo = 1.0f, hi = 0.0f;
    for (int y = b * 8; y < b * 8 + 8; ++y)
      for (int x = 0; x < w; ++x) {
        const std::vector<float> expected = bands[b].reference(x * 0.25f - 8.0f, y * 0.25f - 1.0f);
        for (size_t c = 0; c < expected.size(); ++c) {
          lo = std::min(lo, expected[c]);
          hi = std::max(hi, expected[c]);
          if (WrappedDistance(out.At(x, y, static_cast<int>(c)), expected[c]) > tolerance && ++mismatches <= 3)
            ADD_FAILURE() << "pixel " << x << "," << y << " channel " << c << ": " << out.At(x, y, c) << " vs "
                          << expected[c];
        }
      }
    EXPECT_EQ(mismatches, 0);
    EXPECT_GT(hi - lo, 0.5f);  // the band really varies, so agreement is not a coincidence
  }
}

TEST_F(CommonLibraryTest, SimplexAndFractalNoiseStayInRangeAndVarySmoothly) {
  // probes/noise.glsl: r = 0.5 + 0.5 snoise at steps of 0.04, g = fbm3 and b = fbm2 at steps of 0.02.
  const int w = 128, h = 128;
  auto s = StartProbe("noise.glsl", w, h);
  const HostPicture out = Render(*s, zoltest::SolidImage(w, h, 0, 0, 0));
  for (int c = 0; c < 3; ++c) {
    SCOPED_TRACE(c);
    int lo = 255, hi = 0, jump = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const int v = out.Byte(x, y, c);
        lo = std::min(lo, v);
        hi = std::max(hi, v);
        if (x > 0) jump = std::max(jump, std::abs(v - out.Byte(x - 1, y, c)));
        if (y > 0) jump = std::max(jump, std::abs(v - out.Byte(x, y - 1, c)));
      }
    EXPECT_GT(lo, 0);        // never clipped below: the documented range holds
    EXPECT_LT(hi, 255);      // nor above
    EXPECT_GT(hi - lo, 60);  // a real pattern, not a constant
    EXPECT_LT(jump, 40);     // continuous at this sampling step
  }
}

// ---- Colour helpers ----

TEST_F(CommonLibraryTest, ColourHelpersGiveTheirDocumentedValues) {
  // One case per column of probes/colour_helpers.glsl, as premultiplied rgba.
  struct Case {
    const char* what;
    std::array<float, 4> expected;
  };
  const Case cases[] = {
      {"safePM NaN", {0, 0, 0, 0}},
      {"safePM infinite alpha", {0, 0, 0, 0}},
      {"safePM -infinity", {0, 0, 0, 0}},
      {"safePM rgb above alpha", {0.5f, 0.2f, 0.5f, 0.5f}},
      {"safePM out of range", {1.0f, 0.0f, 0.4f, 1.0f}},
      {"grad4 below 0: first stop", {1, 0, 0, 1}},
      {"grad4 1/6: half way a-b", {0.5f, 0.5f, 0, 1}},
      {"grad4 1/2: half way b-c", {0, 0.5f, 0.5f, 1}},
      {"grad4 5/6: half way c-d", {0.5f, 0.5f, 1, 1}},
      {"grad4 above 1: last stop", {1, 1, 1, 1}},
      {"hex 0xFF8000", {1, 128 / 255.0f, 0, 1}},
      {"hex 0x123456", {0x12 / 255.0f, 0x34 / 255.0f, 0x56 / 255.0f, 1}},
      {"outPM clamps colour and scales", {0.5f, 0.25f, 0, 0.5f}},
      {"over", {0.6f, 0.5f, 0.4f, 1}},
      {"hudOver", {1.0f / 3.0f, 1.0f / 3.0f, 0, 0.75f}},
  };
  const int w = static_cast<int>(std::size(cases));
  auto s = StartProbe("colour_helpers.glsl", w, 2);
  const HostPicture out = Render(*s, zoltest::SolidImage(w, 2, 0, 0, 0));
  for (int x = 0; x < w; ++x) {
    SCOPED_TRACE(cases[x].what);
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(out.Byte(x, 0, c), ToByte(cases[x].expected[c]), 1) << "channel " << c;
    EXPECT_NEAR(out.Byte(x, 1, 0), ToByte(cases[x].expected[3]), 1) << "alpha";
  }
}

TEST_F(CommonLibraryTest, SafeMathsIsTotalAtTheEdgesOfItsDomain) {
  // One case per column of probes/safe_maths.glsl, written with the plain built-in names.
  struct Case {
    const char* what;
    std::array<float, 3> expected;
  };
  const float logOfFloor = 69.0776f / 100.0f;  // -log(1e-30) / 100
  const Case cases[] = {
      {"pow of a negative base, pow(0, 0), sqrt of a negative", {0, 1, 0}},
      {"log, log2 and vec3 log of 0 or less", {logOfFloor, 99.6578f / 200.0f, logOfFloor}},
      {"atan(0, 0), atan(1, 0), atan(1)", {0.25f, 0.5f, 0.25f}},
      {"normalize of a zero vec3", {0, 0, 1}},
      {"normalize of zero vec2 and vec4", {0, 0, 0}},
      {"normalize of (3, 0, 4)", {0.6f, 0, 0.8f}},
      {"smoothstep with equal edges is a step", {0, 1, 1}},
      {"smoothstep with float edges over vec3", {0, 0.5f, 1}},
      {"smoothstep with vec3 edges, one pair equal, one reversed", {0.5f, 1, 0.5f}},
      {"reversed edges; vec2 overload", {0.84375f, 0.15625f, 1}},
  };
  const int w = static_cast<int>(std::size(cases));
  auto s = StartProbe("safe_maths.glsl", w, 1);
  const HostPicture out = Render(*s, zoltest::SolidImage(w, 1, 0, 0, 0));
  for (int x = 0; x < w; ++x) {
    SCOPED_TRACE(cases[x].what);
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(out.Byte(x, 0, c), ToByte(cases[x].expected[c]), 1) << "channel " << c;
  }
}

// ---- The person mask ----

TEST_F(CommonLibraryTest, MaskAtFollowsScopeAndMaskSource) {
  // Input columns: grey levels around the key at full alpha, then white at alpha 0 and light
  // grey at half alpha.
  const int grey[8] = {0, 100, 122, 128, 133, 200, 255, 200};
  const int alpha[8] = {255, 255, 255, 255, 255, 255, 0, 128};
  zolfx::Image input = zoltest::SolidImage(8, 2, 0, 0, 0);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 8; ++x) {
      uint8_t* p = input.Pixel(x, y);
      p[0] = p[1] = p[2] = static_cast<uint8_t>(grey[x]);
      p[3] = static_cast<uint8_t>(alpha[x]);
    }
  auto lumaKey = [&](int x) { return alpha[x] ? Smoothstep(0.46f, 0.54f, grey[x] / 255.0f) : 0.0f; };
  auto alphaKey = [&](int x) { return alpha[x] / 255.0f; };
  auto everywhere = [](int) { return 1.0f; };
  struct Case {
    const char* scope;
    const char* source;
    std::function<float(int)> expected;
  };
  const Case cases[] = {
      {"Full Frame", "Alpha (ZolAlpha)", everywhere},
      {"Full Frame", "Luma Key", everywhere},
      {"Person", "Alpha (ZolAlpha)", alphaKey},
      {"Person", "Luma Key", lumaKey},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.scope) + " / " + c.source);
    auto s = StartProbe("mask.glsl", 8, 2);
    Set(*s, "Scope", std::string(c.scope));
    Set(*s, "Mask_Source", std::string(c.source));
    Set(*s, "Luma_Key", 0.5f);
    Set(*s, "Edge_Smooth", 0.0f);
    const HostPicture out = Render(*s, input);
    for (int x = 0; x < 8; ++x) EXPECT_NEAR(out.Byte(x, 0, 0), ToByte(c.expected(x)), 2) << "column " << x;
  }
}

// ---- The main wrapper ----

TEST_F(CommonLibraryTest, GenericInertiaMovesTheCoordinateOnlyWhileTheBodyMoves) {
  // A keyed disc moves right for ten frames, then stands still. With Inertia the wrapper displaces
  // the effect's coordinate (magenta in probes/undisplaced.glsl) while the spring swings, and not
  // at all once it has settled; at Inertia 0 never.
  auto disc = [](int frame) { return zoltest::DiscImage(128, 72, 40.0f + std::min(frame, 10), 36.0f, 14.0f); };
  auto magenta = [](const HostPicture& out) {
    int n = 0;
    for (size_t i = 0; i < out.px.size(); i += 4) n += out.px[i] == 255 && out.px[i + 1] == 0 && out.px[i + 2] == 255;
    return n;
  };
  for (float inertia : {1.0f, 0.0f}) {
    SCOPED_TRACE("Inertia " + std::to_string(inertia));
    auto s = StartProbe("undisplaced.glsl", 128, 72);
    Set(*s, "Scope", std::string("Person"));
    Set(*s, "Inertia", inertia);
    int displacedWhileMoving = 0;
    for (int frame = 0; frame < 20; ++frame) displacedWhileMoving += magenta(Render(*s, disc(frame), frame / 60.0));
    if (inertia == 0.0f) {
      EXPECT_EQ(displacedWhileMoving, 0);
      continue;
    }
    EXPECT_GT(displacedWhileMoving, 0);
    for (int frame = 20; frame < 100; ++frame) Render(*s, disc(frame), frame / 60.0);
    const HostPicture settled = Render(*s, disc(100), 100 / 60.0);
    EXPECT_EQ(magenta(settled), 0);
    // The stabilised copy leaves 8-bit traces of alpha 1/255 where the disc passed.
    const std::vector<uint8_t> still = zolfx::ToHostPixels(disc(100));
    int worst = 0;
    for (size_t i = 0; i < still.size(); ++i) worst = std::max(worst, std::abs(settled.px[i] - still[i]));
    EXPECT_LE(worst, 1);
  }
}

TEST_F(CommonLibraryTest, GenericInertiaMovesTheCoordinateByItsLowPassedSpring) {
  // The wrapper's move of the coordinate against the same formula worked out in an effect, for a
  // keyed disc that moves right for ten frames and then stands still: equal at every pixel of every
  // frame, including the tiles where the wrapper skips its taps.
  auto disc = [](int frame) { return zoltest::DiscImage(128, 72, 40.0f + std::min(frame, 10), 36.0f, 14.0f); };
  auto start = [&](const char* probe) {
    auto s = StartProbe(probe, 128, 72);
    Set(*s, "Scope", std::string("Person"));
    Set(*s, "Inertia", 2.0f);
    return s;
  };
  auto wrapper = start("displacement.glsl");
  auto reference = start("inertia_reference.glsl");
  int moved = 0, worst = 0;
  for (int frame = 0; frame < 30; ++frame) {
    const HostPicture got = Render(*wrapper, disc(frame), frame / 60.0),
                      want = Render(*reference, disc(frame), frame / 60.0);
    for (size_t i = 0; i < got.px.size(); i += 4) {
      moved += std::abs(want.px[i + 2] - 128) >= 8;  // a move of 0.0025 along x
      for (int c = 0; c < 3; ++c) worst = std::max(worst, std::abs(got.px[i + c] - want.px[i + c]));
    }
  }
  EXPECT_LE(worst, 1);
  EXPECT_GT(moved, 1000);
}

// make3DPM on a flat opaque grey with the mask field 1 everywhere ("Full Frame"): the normal faces
// the viewer, the wide blur is far from the tube's level and the shadow lies under the opaque
// figure, so only the lights and the tone map act. Per channel, 0..1.
std::array<float, 3> FlatRelit(float grey, float studio) {
  auto normalise = [](std::array<float, 3> v) {
    const float n = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    return std::array<float, 3>{v[0] / n, v[1] / n, v[2] / n};
  };
  const auto key = normalise({-0.45f, 0.62f, 0.62f});
  const auto fill = normalise({0.5f, -0.3f, 0.8f});
  const auto half = normalise({key[0], key[1], key[2] + 1.0f});
  const float coat = std::pow(half[2], 110.0f), broad = std::pow(half[2], 14.0f);
  const float keyTint[3] = {1.0f, 0.96f, 0.9f}, fillTint[3] = {0.75f, 0.85f, 1.0f}, coatTint[3] = {1.0f, 0.97f, 0.92f};
  std::array<float, 3> lit;
  for (int c = 0; c < 3; ++c) {
    const float l = grey * (keyTint[c] * key[2] + fillTint[c] * 0.28f * fill[2] + 0.4f) +
                    coatTint[c] * (0.95f * coat + 0.18f * broad);
    lit[c] = 1.0f - std::exp(-1.7f * l);
  }
  const float y = 0.299f * lit[0] + 0.587f * lit[1] + 0.114f * lit[2];
  const float relief = std::clamp(1.1f * 0.9f * studio, 0.0f, 1.0f);
  for (float& v : lit) v = grey + (y + 1.18f * (v - y) - grey) * relief;
  return lit;
}

TEST_F(CommonLibraryTest, Studio3DRelightsAFlatFullFramePicture) {
  const zolfx::Image input = zoltest::SolidImage(48, 32, 128, 128, 128);
  for (float studio : {0.0f, 0.001f, 0.5f, 1.0f}) {
    SCOPED_TRACE("Studio_3D " + std::to_string(studio));
    auto s = StartProbe("passthrough.glsl", 48, 32);
    Set(*s, "Studio_3D", studio);
    const HostPicture out = Render(*s, input);
    // At 0.001 or below the wrapper leaves the effect's output alone; above, every pixel is relit
    // alike (at 1: 169, 169, 168 from 128).
    const std::array<float, 3> expected = studio > 0.001f
                                              ? FlatRelit(128 / 255.0f, studio)
                                              : std::array<float, 3>{128 / 255.0f, 128 / 255.0f, 128 / 255.0f};
    int worst = 0;
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 48; ++x) {
        for (int c = 0; c < 3; ++c) worst = std::max(worst, std::abs(out.Byte(x, y, c) - ToByte(expected[c])));
        EXPECT_EQ(out.Byte(x, y, 3), 255);
      }
    EXPECT_LE(worst, 2);
  }
}

// ---- Brand section ----

TEST_F(CommonLibraryTest, BrandFunctionsDrawNothingWithoutBrandUniforms) {
  // probes/brand_silent.glsl adds every brand function's result to brandScreen(input); any ink or
  // logo colour would lift the output above the input.
  const zolfx::Image input = zoltest::SolidImage(80, 45, 60, 90, 120);
  auto s = StartProbe("brand_silent.glsl", 80, 45);
  const HostPicture out = Render(*s, input);
  EXPECT_EQ(out.px, zolfx::ToHostPixels(input));
}

}  // namespace
