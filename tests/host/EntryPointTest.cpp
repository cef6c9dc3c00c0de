// The entry point as a host sees it, through the real shared library and plugMain alone.
#include <gtest/gtest.h>

#include <cstring>

#include "PluginClient.h"

namespace {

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
  const PluginInfoStruct* info = plugin().Info();
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->APIMajorVersion, 2u);
  EXPECT_EQ(info->APIMinorVersion, 1u);
  EXPECT_EQ(0, std::memcmp(info->PluginUniqueID, "ZlPd", 4));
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
  EXPECT_EQ(plugin().CallU(FF_GET_PLUGIN_CAPS, FF_CAP_SETTIME).UIntValue, 1u);
  EXPECT_EQ(plugin().CallU(FF_GET_PLUGIN_CAPS, FF_CAP_MINIMUM_INPUT_FRAMES).UIntValue, 1u);
  EXPECT_EQ(plugin().CallU(FF_GET_PLUGIN_CAPS, FF_CAP_MAXIMUM_INPUT_FRAMES).UIntValue, 1u);
  EXPECT_EQ(plugin().CallU(FF_GET_PLUGIN_CAPS, FF_CAP_TOP_LEFT_TEXTURE_ORIENTATION).UIntValue, 0u);
}

TEST_F(EntryPointTest, PrototypeAnswersParameterQueries) {
  ASSERT_TRUE(plugin().Initialise());
  const auto params = plugin().Parameters();
  ASSERT_GE(params.size(), 45u);
  // Face parameters first, then the six brand parameters, then the framework's.
  EXPECT_EQ(params[0].name, "Style");
  EXPECT_EQ(params[0].type, FF_TYPE_OPTION);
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
    EXPECT_EQ(params[39 + i].name, brand[i]);
    EXPECT_EQ(params[39 + i].group, "Logo");
  }
  EXPECT_EQ(params[39].type, FF_TYPE_FILE);
  EXPECT_EQ(params[39].extensions, (std::vector<std::string>{"png", "jpg", "jpeg", "bmp", "tga", "gif"}));
  EXPECT_EQ(params[41].displayName, "Logo Size");
  EXPECT_EQ(params[0].group, "");
  for (const auto& p : params) {
    std::string shown = p.name;
    for (char& c : shown)
      if (c == '_') c = ' ';
    EXPECT_EQ(p.displayName, shown) << p.name;
  }
  plugin().Deinitialise();
}

TEST_F(EntryPointTest, QueriesWithBadIndexFail) {
  const FFUInt32 n = plugin().CallU(FF_GET_NUM_PARAMETERS, 0).UIntValue;
  EXPECT_EQ(plugin().CallU(FF_GET_PARAMETER_TYPE, n).UIntValue, FF_FAIL);
  EXPECT_EQ(plugin().CallU(FF_GET_PARAMETER_NAME, n).UIntValue, FF_FAIL);
  GetRangeStruct range{n, {0, 0}};
  EXPECT_EQ(plugin().CallPtr(FF_GET_RANGE, &range).UIntValue, FF_FAIL);
  GetParameterElementNameStruct element{0, 11};
  EXPECT_EQ(plugin().CallPtr(FF_GET_PARAMETER_ELEMENT_NAME, &element).UIntValue, FF_FAIL);
}

TEST_F(EntryPointTest, GroupAndDisplayNameRespectTheBufferLimit) {
  char buffer[8];
  std::memset(buffer, '#', sizeof buffer);
  GetStringStructTag q{41, {buffer, 4}};  // Logo_Size, shown as "Logo Size"
  plugin().CallPtr(FF_GET_PARAMETER_DISPLAY_NAME, &q);
  EXPECT_EQ(std::string(buffer, 8), "Logo####");
}

}  // namespace
