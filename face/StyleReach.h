#pragma once
// Where a style can draw round the tracked faces: for each visible face a rectangle that holds
// everything the style draws for it, taken from the bounds of the style's own reach test in its
// shader (generous where the shape is curved, rotated or animated). Everything else of the frame
// the style draws as if there were no face.
#include "FaceUniforms.h"
#include "TileCover.h"

struct StyleReachSettings {
  int style = 9;  // as the shader rounds `Style`
  float lineWidth = 2.0f, labelSize = 1.0f, boxPad = 0.25f;
  bool labels = true;
  bool fontLabels = false;  // the label atlas is in use
  bool brandLogo = false;   // a brand logo is loaded: labels put it beside their text
  float textZoom = 0.3f, textSway = 0.3f, textNoise = 0.2f;
  float clones = 34.0f, bandLength = 0.3f, zoom = 0.7f, offset = 1.0f;
  float drapeWidth = 3.2f, drapeHeight = 0.75f, bloomSize = 1.0f;
  float cardSize = 1.0f, cardAspect = 0.72f, cardTilt = 0.2f;
};

class StyleReach {
 public:
  // The item of the tiles a label (or the brand logo beside it) can reach; faces are items 0 to 23.
  // Covered tiles without it may draw with the label code left out.
  static constexpr uint32_t kLabelItem = 1u << 31;

  // Adds face i (bit i) to the tiles it can draw into, for every visible face. labelUV holds u0, v0, u1, v1 per face and
  // cardOff the card offsets (x, y per face), as the shader gets them; resolution is the shader's.
  static void Cover(const FaceUniforms& faces, const float* labelUV, const float* cardOff,
                    const StyleReachSettings& settings, float resolutionX, float resolutionY, fx::TileCover& cover);
};
