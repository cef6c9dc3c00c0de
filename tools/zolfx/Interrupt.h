#pragma once
// Ctrl-C and SIGTERM ask long work to stop after the frame in hand, so the output can still be
// completed; a second one ends the process at once.
namespace zolfx {

void CatchInterrupts();
bool Interrupted();

}  // namespace zolfx
