// What zolfx accepts on its command line: numbers read whole, frame patterns formatted safely,
// parameter values checked the same way for every kind, output names mapped to formats.
#include <gtest/gtest.h>

#include "CommandLine.h"
#include "FramePattern.h"
#include "FrameSink.h"
#include "ParameterValue.h"

namespace {

using zolfx::ParamInfo;

// Both readers see the same text, so each row fixes two verdicts at once. For example, "1e9" is
// refused as a whole number but read as the decimal 1e9, and "99999999999999999999" is past the
// long long range yet still reads as a double.
TEST(OptionParsingTest, NumbersAreReadWholeOrRefused) {
  // wholeValue and decimalValue are compared only when the matching flag is true, so the zeros in
  // refused rows are never checked.
  struct Case {
    const char* text;
    bool whole;
    long long wholeValue;
    bool decimal;
    double decimalValue;
  };
  // Surrounding spaces, hex, inf, nan and a decimal comma are refused by both readers. "1e999" is
  // refused as a decimal because it lies beyond the double range, unlike the twenty nines.
  const Case cases[] = {
      {"12", true, 12, true, 12},
      {"-4", true, -4, true, -4},
      {"1e9", false, 0, true, 1e9},
      {"2.5", false, 0, true, 2.5},
      {"abc", false, 0, false, 0},
      {"", false, 0, false, 0},
      {" 5", false, 0, false, 0},
      {"5 ", false, 0, false, 0},
      {"0x10", false, 0, false, 0},
      {"inf", false, 0, false, 0},
      {"nan", false, 0, false, 0},
      {"1,5", false, 0, false, 0},
      {"99999999999999999999", false, 0, true, 1e20},
      {"1e999", false, 0, false, 0},
  };
  for (const Case& c : cases) {
    // Outputs start at -99, a value no accepted row expects, so a reader that returns true without
    // writing its output fails the comparison.
    long long w = -99;
    double d = -99;
    EXPECT_EQ(zolfx::ParseWholeNumber(c.text, w), c.whole) << c.text;
    if (c.whole) {
      EXPECT_EQ(w, c.wholeValue) << c.text;
    }
    EXPECT_EQ(zolfx::ParseDecimal(c.text, d), c.decimal) << c.text;
    if (c.decimal) {
      // EXPECT_DOUBLE_EQ allows a few units in the last place; the twenty nines round to the same
      // double as 1e20 anyway, since doubles near 1e20 are 16384 apart.
      EXPECT_DOUBLE_EQ(d, c.decimalValue) << c.text;
    }
  }
}

// Sizes are WIDTHxHEIGHT with a lowercase x and each side from 1 to 16384, so 16384x1 is the top
// of the accepted range and 16385x10 is the first width past it.
TEST(OptionParsingTest, SizesAreTwoWholeNumbersWithinTheTextureLimit) {
  int w = 0, h = 0;
  EXPECT_TRUE(zolfx::ParseSize("1280x720", w, h));
  EXPECT_EQ(w, 1280);
  EXPECT_EQ(h, 720);
  EXPECT_TRUE(zolfx::ParseSize("16384x1", w, h));
  // The refused forms are a zero width in "0x5", a missing side, explicit plus or minus signs,
  // surrounding spaces, an uppercase X and a third number.
  for (const char* bad : {"0x5", "16385x10", "12x", "x12", "+5x5", "5x+5", " 5x5", "5x5 ", "5X5", "5x5x5", "-5x5"})
    EXPECT_FALSE(zolfx::ParseSize(bad, w, h)) << bad;
}

// The frames value is given as a separate argument and fps in name=value form, and both are
// expected to be found and checked.
TEST(OptionParsingTest, OptionsAreCheckedAgainstTheirRange) {
  char arg0[] = "zolfx", arg1[] = "render", a[] = "--frames", b[] = "1e9", c[] = "--fps=0";
  char* argv[] = {arg0, arg1, a, b, c};
  zolfx::CommandLine cl(5, argv, 2, {"frames", "fps"}, {});
  long long frames = 0;
  double fps = 0;
  std::string error;
  // The arguments are the name, the default, the minimum, the maximum, the output and the error.
  // "1e9" fails the whole-number parse, and the message states the range and quotes the raw text.
  EXPECT_FALSE(cl.GetWholeNumber("frames", 1, 1, 1000, frames, error));
  EXPECT_EQ(error, "--frames takes a whole number from 1 to 1000, not '1e9'");
  // 0 parses as a decimal but lies below the minimum of 0.01, so the range check refuses it;
  // decimal messages say "a number" where whole ones say "a whole number".
  EXPECT_FALSE(cl.GetDecimal("fps", 60, 0.01, 1000, fps, error));
  EXPECT_EQ(error, "--fps takes a number from 0.01 to 1000, not '0'");
  // "start" is neither on the command line nor in the option list, yet the call succeeds and hands
  // back its default of 7.
  EXPECT_TRUE(cl.GetWholeNumber("start", 7, 0, 10, frames, error));
  EXPECT_EQ(frames, 7);
}

// Accepted patterns hold one %d, optionally with a zero flag and width, plus any %% escapes.
// Anything else printf would read an argument for is refused, as is a pattern with no number at
// all.
TEST(OptionParsingTest, FramePatternsTakeOneNumberAndNothingPrintfWouldRead) {
  struct Case {
    const char* pattern;
    long long number;
    const char* name;  // null: refused
  };
  // f%02d with 123 gives f123, so the width is a minimum and not a cut. "end%" ends on a bare
  // percent, and "%099999999999d" asks for an oversized width.
  const Case cases[] = {
      {"out/%05d.png", 7, "out/00007.png"},
      {"%d.png", 12, "12.png"},
      {"a%%b%3d.png", 7, "a%b  7.png"},
      {"f%02d.png", 123, "f123.png"},
      {"%s.png", 0, nullptr},
      {"%d%d.png", 0, nullptr},
      {"%n.png", 0, nullptr},
      {"%5.2f.png", 0, nullptr},
      {"plain.png", 0, nullptr},
      {"end%", 0, nullptr},
      {"%099999999999d", 0, nullptr},
  };
  for (const Case& c : cases) {
    zolfx::FramePattern p;
    std::string error;
    // ASSERT stops the test when acceptance differs from the row, so Name is never called on a
    // pattern that Parse refused.
    ASSERT_EQ(zolfx::FramePattern::Parse(c.pattern, p, error), c.name != nullptr) << c.pattern;
    if (c.name) {
      EXPECT_EQ(p.Name(c.number), c.name);
    } else {
      // A refusal must quote the pattern itself, so the user sees the offending text.
      EXPECT_NE(error.find(c.pattern), std::string::npos) << error;
    }
  }
}

// The range defaults to 0..1. Only option parameters get labels, and the third label is the digit
// "2", which is also its own index.
ParamInfo Parameter(const char* name, FFUInt32 type, float min = 0, float max = 1) {
  ParamInfo p;
  p.name = name;
  p.type = type;
  p.min = min;
  p.max = max;
  if (type == FF_TYPE_OPTION) p.options = {"Surveillance", "Face Card", "2"};
  return p;
}

TEST(OptionParsingTest, ParameterValuesAreCheckedTheSameWayForEveryKind) {
  struct Case {
    ParamInfo parameter;
    const char* text;
    bool accepted;
    float value;
  };
  // "Face Card" gives its index 1. "3" is past the three labels, "1.5" is not whole and "face
  // card" differs in case, so those three are refused. Booleans take words such as off and true
  // but not 0.3. Standard values must lie within min..max inclusive, so 1 passes while 5, -0.1 and
  // nan do not. Gain uses its own -2..8 range, a hue with the default range refuses 1.5, and
  // integers refuse 4.5.
  const Case cases[] = {
      {Parameter("Style", FF_TYPE_OPTION), "Face Card", true, 1},
      {Parameter("Style", FF_TYPE_OPTION), "2", true, 2},  // a label wins over an index
      {Parameter("Style", FF_TYPE_OPTION), "0", true, 0},
      {Parameter("Style", FF_TYPE_OPTION), "3", false, 0},
      {Parameter("Style", FF_TYPE_OPTION), "1.5", false, 0},
      {Parameter("Style", FF_TYPE_OPTION), "face card", false, 0},
      {Parameter("Labels", FF_TYPE_BOOLEAN), "off", true, 0},
      {Parameter("Labels", FF_TYPE_BOOLEAN), "true", true, 1},
      {Parameter("Labels", FF_TYPE_BOOLEAN), "0.3", false, 0},
      {Parameter("Trigger", FF_TYPE_EVENT), "on", true, 1},
      {Parameter("Smooth", FF_TYPE_STANDARD), "0.25", true, 0.25f},
      {Parameter("Smooth", FF_TYPE_STANDARD), "1", true, 1},
      {Parameter("Smooth", FF_TYPE_STANDARD), "5", false, 0},
      {Parameter("Smooth", FF_TYPE_STANDARD), "-0.1", false, 0},
      {Parameter("Smooth", FF_TYPE_STANDARD), "abc", false, 0},
      {Parameter("Smooth", FF_TYPE_STANDARD), "nan", false, 0},
      {Parameter("Gain", FF_TYPE_STANDARD, -2, 8), "7.5", true, 7.5f},
      {Parameter("Tint", FF_TYPE_HUE), "1.5", false, 0},
      {Parameter("Steps", FF_TYPE_INTEGER, 0, 10), "4", true, 4},
      {Parameter("Steps", FF_TYPE_INTEGER, 0, 10), "4.5", false, 0},
  };
  for (const Case& c : cases) {
    // -1 is outside every expected value, so an accepted row proves that v was written.
    float v = -1;
    std::string error;
    EXPECT_EQ(zolfx::ParameterValue(c.parameter, c.text, v, error), c.accepted) << c.parameter.name << "=" << c.text;
    if (c.accepted) {
      EXPECT_FLOAT_EQ(v, c.value) << c.parameter.name << "=" << c.text;
    } else {
      // rfind(..., 0) == 0 is a starts-with test: every refusal starts with "<name> takes " and
      // also quotes the rejected text in single quotes.
      EXPECT_EQ(error.rfind(c.parameter.name + " takes ", 0), 0u) << error;
      EXPECT_NE(error.find(std::string("'") + c.text + "'"), std::string::npos) << error;
    }
  }
  std::string error;
  float v = 0;
  // One full message fixes the wording, including bounds printed as plain 0 and 1.
  zolfx::ParameterValue(Parameter("Smooth", FF_TYPE_STANDARD), "5", v, error);
  EXPECT_EQ(error, "Smooth takes a number from 0 to 1, not '5'");
}

// Every colour type shares the "colour:" prefix, and a value with no name, such as 77, falls back
// to "type " followed by the number.
TEST(OptionParsingTest, EveryParameterTypeHasAName) {
  const std::pair<FFUInt32, const char*> names[] = {
      {FF_TYPE_BOOLEAN, "bool"},
      {FF_TYPE_EVENT, "event"},
      {FF_TYPE_RED, "colour:red"},
      {FF_TYPE_GREEN, "colour:green"},
      {FF_TYPE_BLUE, "colour:blue"},
      {FF_TYPE_XPOS, "xpos"},
      {FF_TYPE_YPOS, "ypos"},
      {FF_TYPE_STANDARD, "range"},
      {FF_TYPE_OPTION, "option"},
      {FF_TYPE_BUFFER, "buffer"},
      {FF_TYPE_INTEGER, "integer"},
      {FF_TYPE_FILE, "file"},
      {FF_TYPE_TEXT, "text"},
      {FF_TYPE_HUE, "colour:hue"},
      {FF_TYPE_SATURATION, "colour:saturation"},
      {FF_TYPE_BRIGHTNESS, "colour:brightness"},
      {FF_TYPE_ALPHA, "colour:alpha"},
      {77, "type 77"},
  };
  for (const auto& [type, name] : names) EXPECT_EQ(zolfx::ParameterTypeName(type), name);
}

// The extension picks the kind and the default codec, compared without case (O.MP4). A --codec
// choice must suit the container. sizeStep is 1, 2 or 4 depending on the codec, and alpha is true
// only for prores, hap_alpha, ffv1 and png here.
TEST(OptionParsingTest, OutputNamesChooseTheFormat) {
  using Kind = zolfx::OutputFormat::Kind;
  struct Case {
    const char* path;
    const char* codec;
    const char* error;  // part of the refusal, or null
    Kind kind;
    const char* chosen;
    int step;
    bool alpha;
  };
  // A name holding % becomes a frame sequence only for .png and only if FramePattern accepts it. A
  // .avi file or a name with no extension is refused.
  const Case cases[] = {
      {"o.mp4", "", nullptr, Kind::kVideo, "h264", 2, false},
      {"O.MP4", "", nullptr, Kind::kVideo, "h264", 2, false},
      {"o.mov", "", nullptr, Kind::kVideo, "prores", 2, true},
      {"o.mov", "hap", nullptr, Kind::kVideo, "hap", 4, false},
      {"o.mov", "hap_alpha", nullptr, Kind::kVideo, "hap_alpha", 4, true},
      {"o.mov", "h264", nullptr, Kind::kVideo, "h264", 2, false},
      {"o.mkv", "", nullptr, Kind::kVideo, "ffv1", 1, true},
      {"o.webp", "", nullptr, Kind::kVideo, "webp", 2, false},
      {"o.png", "", nullptr, Kind::kPicture, "png", 1, true},
      {"out/%05d.png", "", nullptr, Kind::kSequence, "png", 1, true},
      {"o.mp4", "hap", "(use .mov)", Kind::kVideo, "", 0, false},
      {"o.mp4", "ffv2", "unknown codec 'ffv2'", Kind::kVideo, "", 0, false},
      {"o.webp", "h264", "does not go into .webp", Kind::kVideo, "", 0, false},
      {"o.png", "h264", "is written as PNG", Kind::kVideo, "", 0, false},
      {"out/%05d.jpg", "", "name it like out/%05d.png", Kind::kVideo, "", 0, false},
      {"out/%s.png", "", "is not a frame pattern", Kind::kVideo, "", 0, false},
      {"o.avi", "", "not .avi", Kind::kVideo, "", 0, false},
      {"o", "", "not 'o'", Kind::kVideo, "", 0, false},
  };
  for (const Case& c : cases) {
    zolfx::OutputFormat f;
    std::string error;
    const bool ok = zolfx::ChooseOutputFormat(c.path, c.codec, f, error);
    // The path, codec and message are printed on a mismatch, and ASSERT ends the test there.
    ASSERT_EQ(ok, c.error == nullptr) << c.path << " " << c.codec << ": " << error;
    if (!ok) {
      // Refusals are matched by substring, so the expected error is a fragment, and the kind,
      // codec, step and alpha fields of refused rows are never read.
      EXPECT_NE(error.find(c.error), std::string::npos) << error;
      continue;
    }
    EXPECT_EQ(f.kind, c.kind) << c.path;
    EXPECT_EQ(f.codec, c.chosen) << c.path;
    EXPECT_EQ(f.sizeStep, c.step) << c.path;
    EXPECT_EQ(f.alpha, c.alpha) << c.path;
  }
}

}  // namespace
