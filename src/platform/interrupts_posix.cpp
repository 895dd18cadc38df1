#include <signal.h>

#include <initializer_list>

#include "platform/interrupts.h"

namespace vantelle {

namespace {

volatile sig_atomic_t g_signal = 0;

extern "C" void on_interrupt(int sig) {
  if (g_signal != 0) {
    // The second one: the default action, at once.
    ::signal(sig, SIG_DFL);
    ::raise(sig);
    return;
  }
  g_signal = sig;
}

void watch(int sig) {
  struct sigaction old;
  if (::sigaction(sig, nullptr, &old) != 0 || old.sa_handler == SIG_IGN) return;
  struct sigaction action = {};
  action.sa_handler = on_interrupt;
  // One handler at a time: a second signal is only seen as second once the
  // first one is noted.
  sigemptyset(&action.sa_mask);
  for (int other : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&action.sa_mask, other);
  // No SA_RESTART: a read or write blocked on a terminal or a pipe returns
  // with EINTR, so that the run can end.
  action.sa_flags = 0;
  ::sigaction(sig, &action, nullptr);
}

}  // namespace

void watch_interrupts() {
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) watch(sig);
}

int interrupt_signal() {
  return g_signal;
}

void raise_interrupt(int sig) {
  if (g_signal == 0) g_signal = sig;
}

void clear_interrupt() {
  g_signal = 0;
}

}  // namespace vantelle
