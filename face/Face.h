#pragma once
// The face-tracking effect: finds faces on a worker thread, tracks them and draws one of eleven
// styles round them.
#include <atomic>
#include <memory>

#include "Branded.h"
#include "CardLayout.h"
#include "DetectionCapture.h"
#include "DetectionExchange.h"
#include "DetectionWorker.h"
#include "FXBase.h"
#include "FaceLabelAtlas.h"
#include "FaceLabels.h"
#include "FaceTracker.h"
#include "FaceUniforms.h"
#include "TrackLog.h"

class Face : public Branded<FXBase> {
 public:
  Face();
  ~Face() override;

  FFUInt32 OnGLReady() override;
  FFUInt32 OnRenderFrame(ProcessOpenGLStruct* frame) override;
  void OnGLRelease() override;
  void OnEffectUniforms() override;
  void OnPreUniforms(ffglex::GLProgram& program) override;
  void OnEffectDrawn() override;
  void OnBrandLines(std::vector<std::string>& lines) override;

  // The detector every instance made from now on uses; tests script detections with it.
  static void UseDetector(FaceDetectFn detector);

  const std::vector<TrackedFace>& Tracks() const { return tracker.tracks(); }
  const DetectionCapture& Capture() const { return capture; }
  const text::TextAtlas& LabelAtlas() const { return labelAtlas.atlas(); }
  DetectionExchange& Exchange() { return exchange; }

 private:
  void addFaceParams();
  void TrackFaces();
  void UpdateLabels();
  void UploadArray(ffglex::GLProgram& program, const char* name, const float* values, int components);

  DetectionExchange exchange;
  std::atomic<bool> strictFaces{true};
  DetectionWorker worker;
  DetectionCapture capture;
  FaceTracker tracker;
  FaceUniforms packed;
  CardLayout cards;
  FaceLabels labels;
  FaceLabelAtlas labelAtlas;
  TrackLog trackLog;
};
