// The entry point as a host sees it, through the real shared library and plugMain alone.
#include <gtest/gtest.h>

#include <cstring>

#include "PluginClient.h"

namespace {

// FFMixed is a union. PointerValue is cleared first so that, on 64-bit builds, the bytes above the
// 32-bit value are zero when the plug-in reads the whole word.
FFMixed U(FFUInt32 v) {
  FFMixed m;
  m.PointerValue = nullptr;
  m.UIntValue = v;
  return m;
}
// FFMixed only carries a non-const void*, so the const is cast away. The records passed this way
// are read, and some are written, by the plug-in.
FFMixed P(const void* p) {
  FFMixed m;
  m.PointerValue = const_cast<void*>(p);
  return m;
}

// The library is loaded once per suite. The function-local static gives every test the same
// client, and a failed load fails the suite's setup.
class EntryPointTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::string error;
    ASSERT_TRUE(plugin().Load(ZOL_PLUGIN_PATH, error)) << error;
  }
  static zolfx::PluginClient& plugin() {
    static zolfx::PluginClient p;
    return p;
  }
};

TEST_F(EntryPointTest, IdentityRecordBeforeAnyInstance) {
  // The identity records must be answered before Initialise or any instance exists.
  const PluginInfoStruct* info = plugin().Info();
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->APIMajorVersion, 2u);
  EXPECT_EQ(info->APIMinorVersion, 1u);
  EXPECT_EQ(0, std::memcmp(info->PluginUniqueID, "ZlPd", 4));
  // The name is a fixed 16-byte field. It is compared over all 16 bytes, so the padding after the
  // 14 characters must be zero too.
  const char name[16] = {'Z', 'o', 'l', ' ', 'P', 'e', 't', 'a', 'l', 'D', 'r', 'a', 'p', 'e', 0, 0};
  EXPECT_EQ(0, std::memcmp(info->PluginName, name, 16));
  EXPECT_EQ(info->PluginType, FF_EFFECT);
  const PluginExtendedInfoStruct* ext = plugin().ExtendedInfo();
  ASSERT_NE(ext, nullptr);
  EXPECT_EQ(ext->PluginMajorVersion, 1u);
  EXPECT_EQ(ext->PluginMinorVersion, 0u);
  EXPECT_STREQ(ext->Description, "");
  EXPECT_STREQ(ext->About, "");
  EXPECT_EQ(ext->FreeFrameExtendedDataSize, 0u);
  EXPECT_EQ(ext->FreeFrameExtendedDataBlock, nullptr);
}

TEST_F(EntryPointTest, Capabilities) {
  // A capability answer of 1 means supported and 0 means not; top-left texture orientation is
  // reported as unsupported.
  EXPECT_EQ(plugin().CallU(FF_GET_PLUGIN_CAPS, FF_CAP_SETTIME).UIntValue, 1u);
  EXPECT_EQ(plugin().CallU(FF_GET_PLUGIN_CAPS, FF_CAP_MINIMUM_INPUT_FRAMES).UIntValue, 1u);
  EXPECT_EQ(plugin().CallU(FF_GET_PLUGIN_CAPS, FF_CAP_MAXIMUM_INPUT_FRAMES).UIntValue, 1u);
  EXPECT_EQ(plugin().CallU(FF_GET_PLUGIN_CAPS, FF_CAP_TOP_LEFT_TEXTURE_ORIENTATION).UIntValue, 0u);
}

TEST_F(EntryPointTest, PrototypeAnswersParameterQueries) {
  // Initialise is needed before the parameter list is read, and it is paired with Deinitialise at
  // the end. An assertion failing in between leaves the plug-in initialised.
  ASSERT_TRUE(plugin().Initialise());
  const auto params = plugin().Parameters();
  ASSERT_GE(params.size(), 45u);
  // Face parameters first, then the six brand parameters, then the framework's.
  EXPECT_EQ(params[0].name, "Style");
  EXPECT_EQ(params[0].type, FF_TYPE_OPTION);
  // A default of 9 selects the tenth of the 11 options.
  EXPECT_EQ(params[0].defaultValue, 9.0f);
  ASSERT_EQ(params[0].options.size(), 11u);
  EXPECT_EQ(params[0].options[10], "Face Card");
  EXPECT_EQ(params[20].name, "Names");
  EXPECT_EQ(params[20].type, FF_TYPE_TEXT);
  EXPECT_EQ(params[5].name, "Labels");
  EXPECT_EQ(params[5].type, FF_TYPE_BOOLEAN);
  EXPECT_EQ(params[5].defaultValue, 1.0f);
  EXPECT_EQ(params[4].name, "Line_Width");
  EXPECT_EQ(params[4].type, FF_TYPE_STANDARD);
  EXPECT_FLOAT_EQ(params[4].min, 0.5f);
  EXPECT_FLOAT_EQ(params[4].max, 8.0f);
  const char* brand[] = {"Logo", "Logo_Place", "Logo_Size", "Logo_X", "Logo_Y", "Logo_Opacity"};
  for (int i = 0; i < 6; ++i) {
    // The brand parameters sit at indices 39 to 44, right after the 39 face parameters.
    EXPECT_EQ(params[39 + i].name, brand[i]);
    EXPECT_EQ(params[39 + i].group, "Logo");
  }
  EXPECT_EQ(params[39].type, FF_TYPE_FILE);
  EXPECT_EQ(params[39].extensions, (std::vector<std::string>{"png", "jpg", "jpeg", "bmp", "tga", "gif"}));
  EXPECT_EQ(params[41].displayName, "Logo Size");
  EXPECT_EQ(params[0].group, "");
  // Every display name is its name with underscores turned into spaces; for example, Logo_Size is
  // shown as Logo Size.
  for (const auto& p : params) {
    std::string shown = p.name;
    for (char& c : shown)
      if (c == '_') c = ' ';
    EXPECT_EQ(p.displayName, shown) << p.name;
  }
  plugin().Deinitialise();
}

// Every answer as a host written to the FFGL SDK reads it: counts are counts, calls that answer a
// pointer fail with null (all 64 bits), the string calls write into the host's buffer and answer
// success, and FF_FAIL means the call could not be answered.
TEST_F(EntryPointTest, PrototypeAnswersAsTheStandardReadsThem) {
  // Answers are compared as full 64-bit words. A null must be zero in every byte, and FF_SUCCESS
  // and FF_FAIL are widened to the same width.
  constexpr uint64_t kNull = 0, kSuccess = FF_SUCCESS, kFail = FF_FAIL;
  // n is one past the last valid index and serves as the out-of-range index in the records below.
  const FFUInt32 n = plugin().CallU(FF_GET_NUM_PARAMETERS, 0).UIntValue;
  ASSERT_GT(n, 45u);
  char group[16] = {};
  char display[32] = {};
  // This buffer has no terminator. Asking for the empty group must answer success and write
  // nothing into it, which is checked after the loop.
  char none[4] = {'#', '#', '#', '#'};
  GetStringStructTag logoGroup{39, {group, sizeof group}};
  GetStringStructTag styleGroup{0, {none, sizeof none}};
  GetStringStructTag displayName{41, {display, sizeof display}};
  // Zero room, a null buffer and a null record each make the display-name call fail, not write.
  GetStringStructTag noRoom{41, {display, 0}};
  GetStringStructTag noBuffer{41, {nullptr, 8}};
  GetStringStructTag badIndex{n, {display, sizeof display}};
  GetParameterElementNameStruct pastLastLabel{0, 11};
  GetParameterElementNameStruct notAnOption{4, 0};
  GetFileParameterExtensionStruct pastLastExtension{39, 6};
  GetSeparatorElementIndexStruct separator{0, 0};
  GetRangeStruct range{n, {0, 0}};
  // Asking for a thumbnail fails and sets the width and height to 0, which is checked after the
  // loop.
  GetThumbnailStruct thumbnail{7, 7, nullptr};
  GetParamEventsStruct events{5, nullptr};
  const struct {
    const char* call;
    FFUInt32 code;
    FFMixed input;
    uint64_t answer;
  } cases[] = {
      {"short name", FF_GET_SHORT_NAME, U(0), kNull},
      {"parameter name past the end", FF_GET_PARAMETER_NAME, U(n), kNull},
      {"option label past the end", FF_GET_PARAMETER_ELEMENT_NAME, P(&pastLastLabel), kNull},
      {"option label of a range", FF_GET_PARAMETER_ELEMENT_NAME, P(&notAnOption), kNull},
      {"option label without a record", FF_GET_PARAMETER_ELEMENT_NAME, P(nullptr), kNull},
      {"file extension past the end", FF_GET_FILE_PARAMETER_EXTENSION, P(&pastLastExtension), kNull},
      {"display text without an instance", FF_GET_PARAMETER_DISPLAY, U(0), kNull},
      {"group", FF_GET_PARAMETER_GROUP, P(&logoGroup), kSuccess},
      {"empty group", FF_GET_PARAMETER_GROUP, P(&styleGroup), kSuccess},
      {"display name", FF_GET_PARAMETER_DISPLAY_NAME, P(&displayName), kSuccess},
      {"display name without room", FF_GET_PARAMETER_DISPLAY_NAME, P(&noRoom), kFail},
      {"display name without a buffer", FF_GET_PARAMETER_DISPLAY_NAME, P(&noBuffer), kFail},
      {"display name without a record", FF_GET_PARAMETER_DISPLAY_NAME, P(nullptr), kFail},
      {"display name past the end", FF_GET_PARAMETER_DISPLAY_NAME, P(&badIndex), kFail},
      {"element separators", FF_GET_NUM_ELEMENT_SEPARATORS, U(0), 0},
      {"element separators past the end", FF_GET_NUM_ELEMENT_SEPARATORS, U(n), 0},
      {"separator index", FF_GET_SEPARATORELEMENT_INDEX, P(&separator), kFail},
      {"file extensions of a range", FF_GET_NUM_FILE_PARAMETER_EXTENSIONS, U(4), 0},
      {"type past the end", FF_GET_PARAMETER_TYPE, U(n), kFail},
      {"range past the end", FF_GET_RANGE, P(&range), kFail},
      {"thumbnail", FF_GET_THUMBNAIL, P(&thumbnail), kFail},
      {"parameter events without an instance", FF_GET_PARAM_EVENTS, P(&events), kFail},
      {"input status without an instance", FF_GET_INPUT_STATUS, U(0), kFail},
      {"host info without an instance", FF_SET_HOSTINFO, P(nullptr), kFail},
      {"unknown code", 999, U(0), kFail},
  };
  for (const auto& c : cases) {
    // Each answer is read through PointerValue so that all 64 bits are compared; a non-zero upper
    // half would show as a mismatch.
    const FFMixed answer = plugin().Call(c.code, c.input);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(answer.PointerValue), c.answer) << c.call;
  }
  EXPECT_STREQ(group, "Logo");
  EXPECT_EQ(std::string(none, 4), "####");
  EXPECT_STREQ(display, "Logo Size");
  EXPECT_EQ(thumbnail.width, 0u);
  EXPECT_EQ(thumbnail.height, 0u);
}

// A 4-byte limit cuts "Logo Size" to "Logo" with no terminator written, and the bytes past the
// limit stay untouched.
TEST_F(EntryPointTest, GroupAndDisplayNameRespectTheBufferLimit) {
  char buffer[8];
  std::memset(buffer, '#', sizeof buffer);
  GetStringStructTag q{41, {buffer, 4}};  // Logo_Size, shown as "Logo Size"
  EXPECT_EQ(plugin().CallPtr(FF_GET_PARAMETER_DISPLAY_NAME, &q).UIntValue, FF_SUCCESS);
  EXPECT_EQ(std::string(buffer, 8), "Logo####");
}

}  // namespace
