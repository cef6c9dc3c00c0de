// The module's only exports, plugMain and SetLogCallback, come from the SDK layer.
#include "PluginRegistration.h"
