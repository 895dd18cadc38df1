// The console of POSIX hosts: text is gathered and written to standard
// output in large pieces.
#include <errno.h>
#include <unistd.h>

#include "platform/posix_host.h"

namespace vantelle {

void PosixHost::console_write(std::string_view text) {
  console_buf_.append(text);
  if (console_buf_.size() >= kConsoleBufferSize) console_flush();
}

void PosixHost::console_flush() {
  // A console that cannot be written to loses its text; the files do not.
  const char* data = console_buf_.data();
  size_t size = console_buf_.size();
  while (size > 0) {
    ssize_t n = ::write(STDOUT_FILENO, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    data += n;
    size -= static_cast<size_t>(n);
  }
  console_buf_.clear();
}

PosixHost::~PosixHost() {
  console_flush();
}

}  // namespace vantelle
