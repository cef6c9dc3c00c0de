/*
 * Face runs the effect's per-frame pipeline: each frame with an input starts a capture of the
 * first input texture into the shared exchange, steps the tracker on the worker's newest result,
 * and packs the tracks into uniform arrays before the base class renders. The uniform hooks read
 * those packed arrays, refresh labels and card offsets, and upload them to the program being
 * drawn. The worker thread and this object share only `exchange` and `strictFaces`, which are
 * declared before `worker`, so they already exist when the worker is built with references to
 * them.
 */
#include "Face.h"

#include <cmath>

#include "Embedded.h"
#include "FontCatalogue.h"
#include "ParamReader.h"

ZOL_EMBEDDED(zol_glsl_face);

namespace {

// A function-local static, so a detector set by UseDetector stays for the whole process; each Face
// reads it once, when its worker is built, and instances made earlier keep the detector they were
// given.
FaceDetectFn& CurrentDetector() {
  static FaceDetectFn detector = facedetect_cnn;
  return detector;
}

}  // namespace

// A null detector puts the built-in facedetect_cnn back, so the worker never holds a null
// function.
void Face::UseDetector(FaceDetectFn detector) { CurrentDetector() = detector ? detector : facedetect_cnn; }

// Label numbers refresh on the same clock as the shader's `time`, so offline renders stay repeatable.
Face::Face()
    : worker(exchange, strictFaces, CurrentDetector()),
      labels([this] { return FollowsHostTime() ? static_cast<double>(time) : FaceLabels::SteadySeconds(); }) {
  addFaceParams();
  addBrandParams("", "", false, 1, 0);
  EnablePre(0.5f, 1036800.0, kPreWidth, kPreHeight);
  // Style and Labels choose which code a pixel runs.
  specialisedParameters = {"Style", "Labels"};
  // Without faces every style's per-face code goes: where no face reaches, that is what draws.
  quietConstants = {{"faceCount", "0"}};
  // Where no label reaches (StyleReach marks the tiles labels reach), the label code goes.
  variantConstants = {{"Labels", "false"}};
  AssembleEffectShader(reinterpret_cast<const char*>(zol_glsl_face), true, 4, kFullFrameEffect);
}

// Joins the worker thread before any member is destroyed, so the thread never outlives the
// exchange or flag it reads.
Face::~Face() { worker.Stop(); }

FFUInt32 Face::OnGLReady() {
  // Short-circuit order: capture is set up only after the base succeeds, and the worker starts
  // only after capture is ready.
  if (FXBase::OnGLReady() != FF_SUCCESS || !capture.Initialise() || !worker.Start()) return FF_FAIL;
  trackLog.Open();
  return FF_SUCCESS;
}

void Face::OnGLRelease() {
  // A detection cut short here leaves its frame pending, and the next OnGLReady's Start clears the
  // stop request so a new thread picks that frame up.
  worker.Stop();
  capture.Release();
  labelAtlas.Release();
  Branded<FXBase>::OnGLRelease();
}

FFUInt32 Face::OnRenderFrame(ProcessOpenGLStruct* frame) {
  // Without a usable first input, no capture, tracking or packing happens this frame, and `packed`
  // keeps the previous frame's faces for the uniform hooks.
  if (frame && frame->numInputTextures >= 1 && frame->inputTextures && frame->inputTextures[0]) {
    capture.startCapture(*frame->inputTextures[0], static_cast<int>(viewport.width),
                         static_cast<int>(viewport.height), host::ReadOption(*this, "Detection", 1), exchange, quad);
    TrackFaces();
    // Packing happens before the base render so every uniform hook this frame sees the same
    // tracks.
    packed.Pack(tracker.tracks(), host::ReadFloat(*this, "Box_Pad", 0.25f));
  }
  return FXBase::OnRenderFrame(frame);
}

void Face::TrackFaces() {
  TrackerSettings settings;
  settings.strictFaces = host::ReadBool(*this, "Strict_Faces", true);
  settings.minConfidence = host::ReadFloat(*this, "Min_Confidence", 0.45f);
  settings.maxBoxSize = host::ReadFloat(*this, "Max_Box_Size", 0.6f);
  settings.smooth = host::ReadFloat(*this, "Smooth", 0.6f);
  // The tracker also gets the atomic flag that the worker reads without the exchange lock.
  tracker.Step(settings, exchange, strictFaces);
}

void Face::UploadArray(ffglex::GLProgram& program, const char* name, const float* values, int components) {
  const GLint location = program.Location(name);
  // A negative location means the program has no such uniform (a specialised variant may drop it),
  // so nothing is sent.
  if (location < 0) return;
  // Always sends kMaxFaces elements whatever faceCount is, so `values` must hold kMaxFaces times
  // `components` floats; any `components` other than 4 is sent as vec2.
  if (components == 4)
    glUniform4fv(location, FaceUniforms::kMaxFaces, values);
  else
    glUniform2fv(location, FaceUniforms::kMaxFaces, values);
}

// The pre pass places the Eye Clone clones and sorts them into grid cells, for which it needs
// where the faces and their eyes are.
void Face::OnPreUniforms(ffglex::GLProgram& program) {
  UploadArray(program, "faceInfo", packed.faceInfo.data(), 4);
  UploadArray(program, "faceEyes", packed.faceEyes.data(), 4);
  program.SetInt("faceCount", packed.faceCount);
}

void Face::OnEffectUniforms() {
  const float boxPad = host::ReadFloat(*this, "Box_Pad", 0.25f);
  // Labels come first: UpdateLabels sets fontLabels and the label UVs that StyleReach, the uploads
  // and the tile cover use.
  UpdateLabels();

  CardSettings cardSettings;
  cardSettings.style = host::ReadOption(*this, "Style", 9);
  cardSettings.spacing = host::ReadFloat(*this, "Card_Spacing", 1.0f);
  cardSettings.size = host::ReadFloat(*this, "Card_Size", 1.0f);
  cardSettings.aspect = host::ReadFloat(*this, "Card_Aspect", 0.72f);
  cardSettings.boxPad = boxPad;
  cardSettings.viewportWidth = static_cast<int>(viewport.width);
  cardSettings.viewportHeight = static_cast<int>(viewport.height);
  // Card offsets are computed before the upload below, which sends cardOff.
  cards.Update(packed, tracker.tracks(), cardSettings);
  UploadFaceUniforms(MainPassProgram());
  trackLog.Write(frame, GetHostTime(), packed);
}

void Face::OnVariantUniforms(ffglex::GLProgram& program) {
  UploadFaceUniforms(program);
}

void Face::UploadFaceUniforms(ffglex::GLProgram& program) {
  UploadArray(program, "faceBox", packed.faceBox.data(), 4);
  UploadArray(program, "faceInfo", packed.faceInfo.data(), 4);
  UploadArray(program, "faceEyes", packed.faceEyes.data(), 4);
  UploadArray(program, "faceNM", packed.faceNM.data(), 4);
  // labelTex is set only when the atlas is in use; otherwise the sampler keeps whatever unit it
  // had.
  if (fontLabels) program.SetInt("labelTex", FaceLabelAtlas::kTextureUnit);
  UploadArray(program, "labelUV", labelAtlas.labelUV().data(), 4);
  program.SetFloat("fontLabels", fontLabels ? 1.0f : 0.0f);
  program.SetInt("faceCount", packed.faceCount);
  UploadArray(program, "cardOff", cards.cardOff().data(), 2);
}

void Face::UpdateLabels() {
  const int mode = host::ReadOption(*this, "Label_Mode", 0);
  auto& tracks = tracker.tracks();
  // Face j in the packed arrays is labelled from tracks[j], and only the first faceCount tracks
  // are labelled.
  for (int j = 0; j < packed.faceCount; ++j) labels.LabelFace(j, tracks[j], mode);
  // Names are taken after labelling, so a changed Names text shows from the next frame on.
  labels.UpdateNames(host::ReadText(*this, "Names"));
  fontLabels = labelAtlas.Update(labels, packed.faceCount, host::ReadOption(*this, "Font", 0), mode,
                                 host::ReadOption(*this, "Style", 9), text::fontCatalogue());
  if (fontLabels) labelAtlas.Bind();
}

bool Face::LabelsFromAtlas() const {
  // Calls LabelAtlasFont with the same parameters that FaceLabelAtlas::Update uses, so the
  // specialised fontLabels constant agrees with the fontLabels uniform while those parameters stay
  // unchanged.
  return LabelAtlasFont(host::ReadOption(*this, "Font", 0), host::ReadOption(*this, "Label_Mode", 0),
                        host::ReadOption(*this, "Style", 9), text::fontCatalogue().size())
      .has_value();
}

// The shader keeps only the label code of the labels in use.
void Face::AddSpecialisedConstants(std::vector<std::pair<std::string, std::string>>& constants) const {
  constants.emplace_back("fontLabels", LabelsFromAtlas() ? "1.0" : "0.0");
}

void Face::OnEffectDrawn() {
  // Undoes Bind: unit 7 is emptied and unit 1 is active again, the state the hooks expect.
  glActiveTexture(GL_TEXTURE0 + FaceLabelAtlas::kTextureUnit);
  glBindTexture(GL_TEXTURE_2D, 0);
  glActiveTexture(GL_TEXTURE1);
}

bool Face::CoverMainTiles(fx::TileCover& cover, float resolutionX, float resolutionY) {
  StyleReachSettings s;
  // Style is read as a float and rounded to the nearest option, e.g. 9.0 gives floor(9.5) = 9.
  s.style = static_cast<int>(std::floor(host::ReadFloat(*this, "Style", 9.0f) + 0.5f));
  s.lineWidth = host::ReadFloat(*this, "Line_Width", 2.0f);
  s.labelSize = host::ReadFloat(*this, "Label_Size", 1.0f);
  s.boxPad = host::ReadFloat(*this, "Box_Pad", 0.25f);
  s.labels = host::ReadBool(*this, "Labels", true);
  s.fontLabels = fontLabels;
  s.brandLogo = BrandLogoLoaded();
  s.textZoom = host::ReadFloat(*this, "Text_Zoom", 0.3f);
  s.textSway = host::ReadFloat(*this, "Text_Sway", 0.3f);
  s.textNoise = host::ReadFloat(*this, "Text_Noise", 0.2f);
  s.clones = host::ReadFloat(*this, "Clones", 34.0f);
  s.bandLength = host::ReadFloat(*this, "Band_Length", 0.3f);
  s.zoom = host::ReadFloat(*this, "Zoom", 0.7f);
  s.offset = host::ReadFloat(*this, "Offset", 1.0f);
  s.drapeWidth = host::ReadFloat(*this, "Drape_Width", 3.2f);
  s.drapeHeight = host::ReadFloat(*this, "Drape_Height", 0.75f);
  s.bloomSize = host::ReadFloat(*this, "Bloom_Size", 1.0f);
  s.cardSize = host::ReadFloat(*this, "Card_Size", 1.0f);
  s.cardAspect = host::ReadFloat(*this, "Card_Aspect", 0.72f);
  s.cardTilt = host::ReadFloat(*this, "Card_Tilt", 0.2f);
  StyleReach::Cover(packed, labelAtlas.labelUV().data(), cards.cardOff().data(), s, resolutionX, resolutionY, cover);
  // Always reports a cover, so the main pass is limited to the tiles StyleReach marked.
  return true;
}

// This effect puts its brand logo beside its labels and has no brand text lines of its own.
void Face::OnBrandLines(std::vector<std::string>&) {}
