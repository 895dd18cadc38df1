// Interrupts ask the run to stop. The handler only notes the signal; the
// cutting loop looks at the note between lines and ends the run cleanly,
// and the host's reads and writes stop retrying once it is set. A second
// interrupt ends the program at once.
#pragma once

namespace vantelle {

// Installs the handlers (SIGINT, SIGTERM and SIGHUP; on Windows the
// console's Ctrl-C and Ctrl-Break). A signal that was ignored when the
// program started (nohup, a background job) stays ignored.
void watch_interrupts();

// The signal that asked the run to stop, or 0. One note for the process,
// which the handlers write and every host reads.
int interrupt_signal();

// Notes `sig` as the handler would, unless a signal is noted already: for a
// host that stands in for the system (the in-memory host of the tests), so
// that its interrupts reach the code a real signal reaches.
void raise_interrupt(int sig);
// Forgets the signal noted, for such a host's next run.
void clear_interrupt();

}  // namespace vantelle
