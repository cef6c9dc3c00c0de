// The effect's own host parameters, in host order.
#include <string>
#include <vector>

#include "Face.h"

// Each name here is a key that Face.cpp reads, and those reads pass the same value as the default
// given here.
void Face::addFaceParams() {
  using ffglqs::ParamBool;
  using ffglqs::ParamOption;
  using ffglqs::ParamRange;
  using ffglqs::ParamText;
  using Labels = std::vector<std::string>;
  // The option index is the style number: Face Card is 10, the style LabelAtlasFont checks, and
  // the default 9 matches the default that every Style read passes.
  AddParam<ParamOption>("Style",
                        Labels{"Surveillance", "Crowd Color", "Eye Clone", "Circuit", "Panels", "Eye Band", "Measure",
                               "Mesh", "Feature Hack", "Petal Drape", "Face Card"},
                        9);
  AddParam<ParamOption>("Palette", Labels{"Surveillance Red", "Terminal Green", "Cyan HUD", "Mono"}, 0);
  AddParam<ParamRange>("Tint", 1.0f, 0.0f, 1.0f);
  AddParam<ParamRange>("Face_Pop", 1.0f, 0.0f, 1.0f);
  AddParam<ParamRange>("Line_Width", 2.0f, 0.5f, 8.0f);
  AddParam<ParamBool>("Labels", true);
  AddParam<ParamRange>("Label_Size", 1.0f, 0.5f, 3.0f);
  AddParam<ParamRange>("Box_Pad", 0.25f, 0.0f, 1.0f);
  AddParam<ParamRange>("Min_Confidence", 0.45f, 0.3f, 0.99f);
  AddParam<ParamRange>("Max_Box_Size", 0.6f, 0.05f, 1.0f);
  AddParam<ParamRange>("Smooth", 0.6f, 0.0f, 1.0f);
  AddParam<ParamRange>("Scan", 0.6f, 0.0f, 1.0f);
  AddParam<ParamRange>("Scanlines", 0.4f, 0.0f, 1.0f);
  AddParam<ParamRange>("Grain", 0.5f, 0.0f, 1.0f);
  AddParam<ParamRange>("Clones", 34.0f, 0.0f, 40.0f);
  AddParam<ParamRange>("Clone_Rate", 1.5f, 0.0f, 10.0f);
  AddParam<ParamRange>("Band_Length", 0.3f, 0.0f, 1.5f);
  // The option index goes to DetectionCapture::CaptureSize each frame; the default 1 matches the
  // read in OnRenderFrame.
  AddParam<ParamOption>("Detection",
                        Labels{"Normal (320)", "Crowd (640)", "Far Crowd (960)", "Max (1280)", "Full (1920)"}, 1);
  AddParam<ParamBool>("Strict_Faces", true);
  // The options are the catalogue's names, so the option index is the catalogue index that
  // LabelAtlasFont clamps.
  AddParam<ParamOption>("Font", text::fontCatalogueNames(), 0);
  // Split into names by ParseLabelNames, only when the text changes.
  AddParam<ParamText>("Names", "");
  // The option order matches the LabelMode values 0 to 4.
  AddParam<ParamOption>("Label_Mode", Labels{"ID + Score", "Names", "Names + Score", "Names + XY", "XY"}, 0);
  AddParam<ParamRange>("Text_Zoom", 0.3f, 0.0f, 1.0f);
  AddParam<ParamRange>("Text_Sway", 0.3f, 0.0f, 1.0f);
  AddParam<ParamRange>("Text_Noise", 0.2f, 0.0f, 1.0f);
  AddParam<ParamRange>("Jaw", 1.0f, 0.0f, 1.0f);
  AddParam<ParamRange>("Zoom", 0.7f, 0.0f, 2.0f);
  AddParam<ParamRange>("Offset", 1.0f, 0.0f, 3.0f);
  AddParam<ParamRange>("Slices", 0.0f, 0.0f, 1.0f);
  AddParam<ParamRange>("Drape_Width", 3.2f, 0.6f, 4.5f);
  AddParam<ParamRange>("Drape_Height", 0.75f, 0.2f, 1.5f);
  AddParam<ParamRange>("Bloom_Size", 1.0f, 0.3f, 3.0f);
  AddParam<ParamRange>("Density", 1.0f, 0.0f, 1.0f);
  AddParam<ParamRange>("Card_Size", 1.0f, 0.4f, 3.0f);
  AddParam<ParamRange>("Card_Aspect", 0.72f, 0.4f, 1.6f);
  AddParam<ParamRange>("Card_Tilt", 0.2f, 0.0f, 1.0f);
  AddParam<ParamRange>("Card_Zoom", 1.0f, 0.5f, 3.0f);
  AddParam<ParamRange>("Background", 0.0f, 0.0f, 1.0f);
  AddParam<ParamRange>("Card_Spacing", 1.0f, 0.0f, 1.0f);
}
