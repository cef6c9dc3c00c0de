// An instance of the real shared library as a host written to the FFGL SDK drives it: the answers
// that need an instance, and the GL state the host gets back after a frame.
#include <array>

#include "GLBindings.h"
#include "GLTest.h"
#include "HostFrame.h"

namespace {

// The GL setup runs before the library is loaded. Library() is a function-local static, so every
// test drives the same loaded client.
class HostCallTest : public zoltest::GLTest {
 protected:
  static void SetUpTestSuite() {
    zoltest::GLTest::SetUpTestSuite();
    std::string error;
    ASSERT_TRUE(Library().Load(ZOL_PLUGIN_PATH, error)) << error;
  }
  static zolfx::PluginClient& Library() {
    static zolfx::PluginClient p;
    return p;
  }
  // A failed Start is recorded, but the session is still returned; the callers' checks on
  // Instance() stop the test.
  std::unique_ptr<zolfx::RenderSession> StartLibrarySession(int width, int height) {
    auto s = std::make_unique<zolfx::RenderSession>(Library(), width, height);
    std::string error;
    EXPECT_TRUE(s->Start(error)) << error;
    return s;
  }
};

TEST_F(HostCallTest, InstanceCallsAnswerAsTheStandardReadsThem) {
  auto session = StartLibrarySession(32, 32);
  FFInstanceID instance = session->Instance();
  ASSERT_NE(instance, nullptr);
  const zolfx::PluginClient& p = Library();
  const FFUInt32 n = p.CallU(FF_GET_NUM_PARAMETERS, 0, instance).UIntValue;

  // A fresh instance has no parameter events. A record with room answers 0, a count-only record
  // with a null buffer also succeeds with 0, and a null record fails.
  std::array<ParamEventStruct, 4> buffer{};
  GetParamEventsStruct events{4, buffer.data()};
  EXPECT_EQ(p.CallPtr(FF_GET_PARAM_EVENTS, &events, instance).UIntValue, FF_SUCCESS);
  EXPECT_EQ(events.numEvents, 0u);
  GetParamEventsStruct countOnly{9, nullptr};
  EXPECT_EQ(p.CallPtr(FF_GET_PARAM_EVENTS, &countOnly, instance).UIntValue, FF_SUCCESS);
  EXPECT_EQ(countOnly.numEvents, 0u);
  EXPECT_EQ(p.CallPtr(FF_GET_PARAM_EVENTS, nullptr, instance).UIntValue, FF_FAIL);

  // Display text for an out-of-range index is null. For index 0 it is the selected Style option's
  // label.
  EXPECT_EQ(p.CallU(FF_GET_PARAMETER_DISPLAY, n, instance).PointerValue, nullptr);
  const char* style = static_cast<const char*>(p.CallU(FF_GET_PARAMETER_DISPLAY, 0, instance).PointerValue);
  ASSERT_NE(style, nullptr);
  EXPECT_STREQ(style, "Petal Drape");

  // Only input 0 exists, matching the one-input capabilities, so input 1 fails.
  EXPECT_EQ(p.CallU(FF_GET_INPUT_STATUS, 0, instance).UIntValue, FF_INPUT_INUSE);
  EXPECT_EQ(p.CallU(FF_GET_INPUT_STATUS, 1, instance).UIntValue, FF_FAIL);
  SetHostinfoStruct host{"zolfx", "1.0"};
  EXPECT_EQ(p.CallPtr(FF_SET_HOSTINFO, &host, instance).UIntValue, FF_SUCCESS);

  char display[16] = {};
  // The size given is one less than the array, so the last byte stays zero whatever the call
  // writes; "Logo Size" fits in the 15 bytes allowed.
  GetStringStructTag q{41, {display, sizeof display - 1}};
  EXPECT_EQ(p.CallPtr(FF_GET_PARAMETER_DISPLAY_NAME, &q, instance).UIntValue, FF_SUCCESS);
  EXPECT_STREQ(display, "Logo Size");
}

TEST_F(HostCallTest, AFrameGivesTheHostItsStateBack) {
  // This must be set before the session starts. It is not unset afterwards, so later tests in the
  // same process still see it.
  setenv("FX_FACE_SYNC", "1", 1);  // faces in the first frame, so the label paths run too
  constexpr int kWidth = 160, kHeight = 120;
  auto session = StartLibrarySession(kWidth, kHeight);
  ASSERT_NE(session->Instance(), nullptr);
  zoltest::HostFrame host(zolfx::Resize(zoltest::LoadSample("astronaut.jpg"), kWidth, kHeight));
  // Labels bind their atlas, Face Card the brand units, a reduced render scale adds a blit.
  const char* settings[][2] = {{"Style", "Petal Drape"},
                               {"Style", "Surveillance"},
                               {"Font", "Anton (Zol)"},
                               {"Style", "Face Card"},
                               {"Render_Scale", "50%"}};
  // t keeps rising across every setting, by 1/60 per frame over 15 frames in all.
  double t = 0;
  for (const auto& setting : settings) {
    std::string error;
    ASSERT_TRUE(session->SetParameter(setting[0], setting[1], error)) << error;
    for (int frame = 0; frame < 3; ++frame) {
      zoltest::GLBindings before;
      // Process records the GL bindings before the frame, and the next line compares them with
      // those after it, labelled by the setting.
      ASSERT_TRUE(host.Process(Library(), session->Instance(), t += 1.0 / 60, &before));
      zoltest::ExpectHostBindings(before, zoltest::GLBindings::Now(), std::string(setting[0]) + "=" + setting[1]);
    }
  }
}

}  // namespace
