#pragma once
// Instance-independent part of a plug-in: its parameter list as the host queries it.
#include <string>
#include <vector>

#include "FFGLTypes.h"
#include "Param.h"

class CFFGLPluginManager {
 public:
  virtual ~CFFGLPluginManager() = default;

  FFUInt32 GetNumParams() const { return static_cast<FFUInt32>(params.size()); }
  // The parameter at a host index, or null for an index outside the list.
  ffglqs::Param* GetParam(FFUInt32 index) const { return index < params.size() ? params[index].get() : nullptr; }
  const std::vector<ffglqs::ParamPtr>& GetParams() const { return params; }

  FFUInt32 GetMinInputs() const { return minInputs; }
  FFUInt32 GetMaxInputs() const { return maxInputs; }

 protected:
  void SetMinInputs(FFUInt32 n) { minInputs = n; }
  void SetMaxInputs(FFUInt32 n) { maxInputs = n; }
  std::vector<ffglqs::ParamPtr> params;

 private:
  FFUInt32 minInputs = 0;
  FFUInt32 maxInputs = 0;
};
