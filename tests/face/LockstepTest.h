#pragma once
// A fixture for comparing two face-effect instances: they see each scripted detection in the same
// frame, run on the host's time, get the same settings and render the same frame times, so their
// pictures can be compared frame by frame.
#include <cstdlib>
#include <memory>

#include "ExtremeSettings.h"
#include "Face.h"
#include "GLTest.h"
#include "ScriptedDetector.h"

namespace facetest {

class LockstepTest : public zoltest::GLTest {
 protected:
  static void SetUpTestSuite() {
    GLTest::SetUpTestSuite();
    setenv("FX_FACE_SYNC", "1", 1);
    setenv("FX_HOST_TIME", "1", 1);
  }
  void SetUp() override {
    ScriptedDetector::Instance().Reset(DetectorScript{});
    Face::UseDetector(&ScriptedDetector::Detect);
  }
  void TearDown() override {
    ScriptedDetector::Instance().Release();
    Face::UseDetector(nullptr);
    first.reset();
    second.reset();
  }

  void SetBoth(const Settings& settings) {
    for (const auto& [name, value] : settings) {
      Set(*first, name, value);
      Set(*second, name, value);
    }
  }

  void RenderBoth() {
    frameTime += 1.0 / 30.0;
    ASSERT_TRUE(first->RenderFrame(frameTime));
    ASSERT_TRUE(second->RenderFrame(frameTime));
  }

  std::unique_ptr<zolfx::RenderSession> first, second;
  double frameTime = 0.0;
};

}  // namespace facetest
