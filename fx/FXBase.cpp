#include "FXBase.h"

FXBase::FXBase() = default;
