#pragma once
// The framework every effect of this family is built on.
#include "Effect.h"

class FXBase : public ffglqs::Effect {
 public:
  FXBase();

  // Hooks the framework adds, in this slot order.
  virtual void OnEffectUniforms() {}
  virtual void OnEffectDrawn() {}
  virtual void OnFieldsReady() {}
  virtual void OnBrandUniforms(GLuint /*program*/) {}
  virtual void OnBrandDrawn() {}

 protected:
  bool brandEnabled = false;
};
