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

// The signal that asked the run to stop, or 0.
int interrupt_signal();

}  // namespace vantelle
