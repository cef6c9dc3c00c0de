/*
 * Declares the record each plug-in supplies (its info, extended info and a factory making a new
 * CFFGLPlugin) and the two C entry points exported for the host.
 */
#pragma once
#include "FFGLTypes.h"

class CFFGLPlugin;

struct PluginRegistration {
  PluginInfoStruct info;
  PluginExtendedInfoStruct extendedInfo;
  CFFGLPlugin* (*create)();
};

// Supplied by the plug-in: its identity and factory.
const PluginRegistration& FFGLPluginRegistration();

extern "C" {
__attribute__((visibility("default"))) FFMixed plugMain(FFUInt32 functionCode, FFMixed inputValue,
                                                        FFInstanceID instanceID);
__attribute__((visibility("default"))) void SetLogCallback(void (*callback)(const char*));
}
