#pragma once
// Counts every call of the global operator new in this test executable (the replacement lives in its own
// translation unit so the compiler cannot inline it into code it then misjudges).
namespace facetest {

long AllocationCount();

}  // namespace facetest
