#pragma once
// The face-tracking effect.
#include "Branded.h"
#include "FXBase.h"

class Face : public Branded<FXBase> {
 public:
  Face();
  ~Face() override;

 private:
  void addFaceParams();
};
