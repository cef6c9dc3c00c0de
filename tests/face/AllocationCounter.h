#pragma once
// Counts every call of the global operator new in this test executable (the replacement lives in its own
// translation unit so the compiler cannot inline it into code it then misjudges).
#include <cstddef>

namespace facetest {

long AllocationCount();
// The largest single allocation since the last reset, in bytes.
size_t LargestAllocation();
void ResetLargestAllocation();

}  // namespace facetest
