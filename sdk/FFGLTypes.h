/*
 * Declares the numeric codes and record layouts that cross the plug-in boundary: the function and
 * capability codes the host passes to the exported entry point, the parameter type codes, and the
 * structs that a call's input pointer refers to. Every call carries one FFMixed, which holds
 * either a 32-bit number or a pointer to one of these records. Floats travel inside that number as
 * raw bits, converted by FloatBits and BitsFloat. VisibleExtent turns a texture record into the
 * fraction of its allocation that holds the image.
 */
#pragma once
// Numeric codes and record layouts of the FFGL 2 plug-in interface.
#include <GL/glew.h>

#include <cstdint>

using FFUInt32 = uint32_t;
// Holds either a 32-bit code or a pointer. Writing UIntValue alone leaves the rest of a wider
// pointer field untouched, which is why Result in the entry point clears PointerValue first.
union FFMixed {
  FFUInt32 UIntValue;
  void* PointerValue;
};
using FFInstanceID = void*;

// Several codes share values (FF_SUCCESS equals FF_UNSUPPORTED, and FF_SUPPORTED equals
// FF_INPUT_INUSE), so an answer is read according to the function code that produced it.
constexpr FFUInt32 FF_SUCCESS = 0;
constexpr FFUInt32 FF_FAIL = 0xFFFFFFFF;
constexpr FFUInt32 FF_SUPPORTED = 1;
constexpr FFUInt32 FF_UNSUPPORTED = 0;
constexpr FFUInt32 FF_INPUT_INUSE = 1;

enum FFFunctionCode : FFUInt32 {
  FF_GET_INFO = 0,
  FF_DEINITIALISE = 2,
  FF_GET_NUM_PARAMETERS = 4,
  FF_GET_PARAMETER_NAME = 5,
  FF_GET_PARAMETER_DEFAULT = 6,
  FF_GET_PARAMETER_DISPLAY = 7,
  FF_SET_PARAMETER = 8,
  FF_GET_PARAMETER = 9,
  FF_GET_PLUGIN_CAPS = 10,
  FF_GET_EXTENDED_INFO = 13,
  FF_GET_PARAMETER_TYPE = 15,
  FF_GET_INPUT_STATUS = 16,
  FF_PROCESS_OPENGL = 17,
  FF_INSTANTIATE_GL = 18,
  FF_DEINSTANTIATE_GL = 19,
  FF_SET_TIME = 20,
  FF_CONNECT = 21,
  FF_DISCONNECT = 22,
  FF_RESIZE = 23,
  FF_GET_NUM_PARAMETER_ELEMENTS = 31,
  FF_GET_PARAMETER_USAGE = 32,
  FF_GET_SHORT_NAME = 33,
  FF_INITIALISE_V2 = 34,
  FF_GET_PARAMETER_ELEMENT_NAME = 35,
  FF_GET_PARAMETER_ELEMENT_VALUE = 36,
  FF_SET_PARAMETER_ELEMENT_VALUE = 37,
  FF_SET_BEATINFO = 38,
  FF_SET_HOSTINFO = 39,
  FF_SET_SAMPLERATE = 40,
  FF_GET_RANGE = 41,
  FF_GET_THUMBNAIL = 42,
  FF_GET_NUM_FILE_PARAMETER_EXTENSIONS = 43,
  FF_GET_FILE_PARAMETER_EXTENSION = 44,
  FF_GET_PRAMETER_VISIBILITY = 45,
  FF_GET_PARAM_EVENTS = 46,
  FF_GET_NUM_ELEMENT_SEPARATORS = 47,
  FF_GET_SEPARATORELEMENT_INDEX = 48,
  FF_ENABLE_PLUGIN_CAP = 49,
  FF_GET_PARAMETER_GROUP = 50,
  FF_GET_PARAMETER_DISPLAY_NAME = 51,
};

enum FFCapability : FFUInt32 {
  FF_CAP_PROCESSOPENGL = 4,
  FF_CAP_SETTIME = 5,
  FF_CAP_MINIMUM_INPUT_FRAMES = 10,
  FF_CAP_MAXIMUM_INPUT_FRAMES = 11,
  FF_CAP_TOP_LEFT_TEXTURE_ORIENTATION = 16,
};

enum FFPluginType : FFUInt32 { FF_EFFECT = 0, FF_SOURCE = 1, FF_MIXER = 2 };

enum FFParamType : FFUInt32 {
  FF_TYPE_BOOLEAN = 0,
  FF_TYPE_EVENT = 1,
  FF_TYPE_RED = 2,
  FF_TYPE_GREEN = 3,
  FF_TYPE_BLUE = 4,
  FF_TYPE_XPOS = 5,
  FF_TYPE_YPOS = 6,
  FF_TYPE_STANDARD = 10,
  FF_TYPE_OPTION = 11,
  FF_TYPE_BUFFER = 12,
  FF_TYPE_INTEGER = 13,
  FF_TYPE_FILE = 14,
  FF_TYPE_TEXT = 100,
  FF_TYPE_HUE = 200,
  FF_TYPE_SATURATION = 201,
  FF_TYPE_BRIGHTNESS = 202,
  FF_TYPE_ALPHA = 203,
};

// Fixed-width character fields with no room reserved for a terminator: a 16-character name fills
// PluginName completely.
struct PluginInfoStruct {
  FFUInt32 APIMajorVersion;
  FFUInt32 APIMinorVersion;
  char PluginUniqueID[4];
  char PluginName[16];
  FFUInt32 PluginType;
};

struct PluginExtendedInfoStruct {
  FFUInt32 PluginMajorVersion;
  FFUInt32 PluginMinorVersion;
  const char* Description;
  const char* About;
  FFUInt32 FreeFrameExtendedDataSize;
  void* FreeFrameExtendedDataBlock;
};

struct FFGLViewportStruct {
  GLuint x, y, width, height;
};

struct FFGLTextureStruct {
  FFUInt32 Width, Height;
  FFUInt32 HardwareWidth, HardwareHeight;
  GLuint Handle;
};

struct ProcessOpenGLStruct {
  FFUInt32 numInputTextures;
  FFGLTextureStruct** inputTextures;
  GLuint HostFBO;
};

// NewParameterValue carries a text pointer for text and file parameters, and the bits of a float
// for every other kind.
struct SetParameterStruct {
  FFUInt32 ParameterNumber;
  FFMixed NewParameterValue;
};

// Shared by the element-name, element-value and file-extension requests; ElementNumber then
// indexes option labels or file extensions.
struct GetParameterElementNameStruct {
  FFUInt32 ParameterNumber;
  FFUInt32 ElementNumber;
};
using GetParameterElementValueStruct = GetParameterElementNameStruct;
using GetFileParameterExtensionStruct = GetParameterElementNameStruct;

struct GetSeparatorElementIndexStruct {
  FFUInt32 ParameterNumber;
  FFUInt32 SeparatorIndex;
};

struct ParamEventStruct {
  FFUInt32 ParameterNumber;
  uint64_t eventFlags;
};
// Parameter events (code 46): the host passes a buffer of numEvents records, or none to ask for
// the count; the plug-in writes how many it has.
struct GetParamEventsStruct {
  FFUInt32 numEvents;
  ParamEventStruct* events;
};

struct GetThumbnailStruct {
  FFUInt32 width;
  FFUInt32 height;
  void* rgbaPixelBuffer;
};

struct SetHostinfoStruct {
  const char* name;
  const char* version;
};

struct SetBeatinfoStruct {
  float bpm;
  float barPhase;
};

struct RangeStruct {
  float min, max;
};
// The host fills in parameterNumber, and the plug-in writes range in place.
struct GetRangeStruct {
  FFUInt32 parameterNumber;
  RangeStruct range;
};

// The host owns the buffer at address, which holds room for maxToWrite bytes.
struct GetStringStruct {
  char* address;
  FFUInt32 maxToWrite;
};
struct GetStringStructTag {
  FFUInt32 parameterNumber;
  GetStringStruct stringStruct;
};

// `maxUV` of an input texture: its visible part in texture coordinates (1 where no allocated
// size is given).
struct TextureExtent {
  float u, v;
};
// Example: Width 640 with HardwareWidth 1024 gives u = 0.625. A zero allocated size yields 1
// instead of dividing by zero.
inline TextureExtent VisibleExtent(const FFGLTextureStruct& t) {
  return {t.HardwareWidth ? float(t.Width) / float(t.HardwareWidth) : 1.0f,
          t.HardwareHeight ? float(t.Height) / float(t.HardwareHeight) : 1.0f};
}

// Copies the bits unchanged rather than converting the value, so 0.5f does not become 0. memcpy
// avoids the aliasing rules a pointer cast would break.
inline FFUInt32 FloatBits(float v) {
  FFUInt32 u;
  static_assert(sizeof u == sizeof v);
  __builtin_memcpy(&u, &v, sizeof u);
  return u;
}
inline float BitsFloat(FFUInt32 u) {
  float v;
  __builtin_memcpy(&v, &u, sizeof v);
  return v;
}
