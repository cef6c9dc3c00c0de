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
#include "StyleReach.h"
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
  bool CoverMainTiles(fx::TileCover& cover, float resolutionX, float resolutionY) override;
  void OnVariantUniforms(ffglex::GLProgram& program) override;
  void AddSpecialisedConstants(std::vector<std::pair<std::string, std::string>>& constants) const override;

  // The Eye Clone pre target: one texel per clone (40 columns) and face (24 rows), then per face
  // one texel per cell of a 16 x 9 grid over the frame with the clones that can reach the cell,
  // then the resolution the grid was made for (style_eye_clone.glsl reads this layout).
  static constexpr int kPreWidth = 40 + 16 * 9 + 1, kPreHeight = 24;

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
  // Whether this frame's labels come from the label atlas.
  bool LabelsFromAtlas() const;
  void UploadArray(ffglex::GLProgram& program, const char* name, const float* values, int components);
  // The face arrays, the label uniforms, faceCount and cardOff, as this frame has them.
  void UploadFaceUniforms(ffglex::GLProgram& program);

  DetectionExchange exchange;
  std::atomic<bool> strictFaces{true};
  DetectionWorker worker;
  DetectionCapture capture;
  FaceTracker tracker;
  FaceUniforms packed;
  CardLayout cards;
  FaceLabels labels;
  FaceLabelAtlas labelAtlas;
  bool fontLabels = false;  // whether this frame's labels come from the atlas
  TrackLog trackLog;
};
