/*
 * Sets a sig_atomic_t flag from a SIGINT or SIGTERM handler for Interrupted to poll; the handler
 * restores the default action, so the next signal ends the process.
 */
#include "Interrupt.h"

#include <csignal>

namespace zolfx {
namespace {

volatile std::sig_atomic_t interrupted = 0;

void OnSignal(int signal) {
  interrupted = 1;
  std::signal(signal, SIG_DFL);
}

}  // namespace

void CatchInterrupts() {
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

bool Interrupted() {
  return interrupted != 0;
}

}  // namespace zolfx
