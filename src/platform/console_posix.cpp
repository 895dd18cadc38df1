// The console of POSIX hosts: text is gathered and written to standard
// output in large pieces, converted to the locale's character set unless
// that is plain ASCII or Shift-JIS.
#include <errno.h>
#include <langinfo.h>
#include <locale.h>
#include <unistd.h>

#include "platform/posix_host.h"

namespace vantelle {

namespace {

void write_stdout(const std::string& text) {
  // A console that cannot be written to loses its text; the files do not.
  const char* data = text.data();
  size_t size = text.size();
  while (size > 0) {
    ssize_t n = ::write(STDOUT_FILENO, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    data += n;
    size -= static_cast<size_t>(n);
  }
}

}  // namespace

void PosixHost::open_console() {
  ::setlocale(LC_ALL, "");
  const char* codeset = ::nl_langinfo(CODESET);
  if (codeset && !Cp932Converter::passes_through(codeset)) {
    converter_ = Cp932Converter::open(codeset);
    if (converter_) codeset_ = codeset;
  }
}

void PosixHost::write_console(const std::string& text, bool final) {
  if (converter_) {
    std::string converted;
    converter_->convert(text, final, converted);
    write_stdout(converted);
  } else {
    write_stdout(text);
  }
}

PosixHost::~PosixHost() {
  console_flush();
}

}  // namespace vantelle
