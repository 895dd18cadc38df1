#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <atomic>
#include <csignal>

#include "platform/interrupts.h"

namespace vantelle {

namespace {

// The system calls the handler on a thread of its own.
std::atomic<int> g_signal{0};

BOOL WINAPI on_console_event(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
  int none = 0;
  // The second one goes on to the system's handler, which ends the
  // program at once.
  return g_signal.compare_exchange_strong(none, SIGINT) ? TRUE : FALSE;
}

}  // namespace

void watch_interrupts() {
  ::SetConsoleCtrlHandler(on_console_event, TRUE);
}

int interrupt_signal() {
  return g_signal.load();
}

void raise_interrupt(int sig) {
  int none = 0;
  g_signal.compare_exchange_strong(none, sig);
}

void clear_interrupt() {
  g_signal.store(0);
}

}  // namespace vantelle
