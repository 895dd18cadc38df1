// The console of POSIX hosts: text is gathered and written to standard
// output in large pieces, converted to the locale's character set unless
// that is plain ASCII or Shift-JIS. Names from the host are already in the
// locale's character set and go out as they are. Diagnostics go to
// standard error a line at a time.
#include <errno.h>
#include <langinfo.h>
#include <locale.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "platform/interrupts.h"
#include "platform/posix_host.h"

namespace vantelle {

namespace {

// write_fd's result when an interrupted run gave up a write.
constexpr int kGaveUp = -1;
// The most an interrupted run writes at a time: a pipe with room at all
// takes this much without waiting.
constexpr size_t kPipeBuf = 4096;

// True when `fd` takes a write, or tells its failure, without waiting.
bool writable_now(int fd) {
  struct pollfd p = {fd, POLLOUT, 0};
  return ::poll(&p, 1, 0) > 0;
}

// Writes all of `text` to `fd`; 0, or the errno of the write that failed.
// Once the run is interrupted, a write that cannot go out at once is given
// up (kGaveUp), so that a reader that does not read cannot hold up the end
// of the run; *done, when given, says how much went out.
int write_fd(int fd, std::string_view text, size_t* done = nullptr) {
  size_t at = 0;
  int err = 0;
  while (at < text.size()) {
    size_t size = text.size() - at;
    if (interrupt_signal() != 0) {
      if (!writable_now(fd)) {
        err = kGaveUp;
        break;
      }
      size = std::min(size, kPipeBuf);
    }
    ssize_t n = ::write(fd, text.data() + at, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      err = n < 0 ? errno : EIO;  // no progress: give up rather than spin
      break;
    }
    at += static_cast<size_t>(n);
  }
  if (done) *done = at;
  return err;
}

}  // namespace

std::string locale_codeset(const char* lc_all, const char* lc_ctype, const char* lang) {
  for (const char* name : {lc_all, lc_ctype, lang}) {
    if (!name || !*name) continue;
    std::string_view locale(name);
    size_t dot = locale.find('.');
    if (dot == std::string_view::npos) return {};
    std::string_view codeset = locale.substr(dot + 1);
    return std::string(codeset.substr(0, codeset.find('@')));
  }
  return {};
}

void PosixHost::open_console() {
  std::string codeset;
  if (::setlocale(LC_ALL, "")) {
    const char* name = ::nl_langinfo(CODESET);
    if (name) codeset = name;
  } else {
    // A locale that is named but not installed (common in containers)
    // still tells the terminal's character set.
    codeset = locale_codeset(::getenv("LC_ALL"), ::getenv("LC_CTYPE"), ::getenv("LANG"));
  }
  if (!Cp932Converter::passes_through(codeset)) {
    converter_ = Cp932Converter::open(codeset.c_str());
    error_converter_ = Cp932Converter::open(codeset.c_str());
    if (converter_) codeset_ = codeset;
  }
  is_terminal_ = ::isatty(STDOUT_FILENO) == 1;
}

void PosixHost::console_write_name(std::string_view name) {
  if (!converter_) {
    console_.append(name);
    return;
  }
  // What was gathered before the name is converted on its own.
  console_.flush();
  write_out(name);
}

void PosixHost::write_console(const std::string& text, bool final) {
  if (converter_) {
    std::string converted;
    converter_->convert(text, final, converted);
    write_out(converted);
  } else {
    write_out(text);
  }
}

void PosixHost::write_out(std::string_view bytes) {
  // Once the console failed, or its reader went away, its text is dropped:
  // the files matter more.
  if (console_closed_ || console_errno_ != 0) return;
  // Once the run is interrupted, text that the console does not take at
  // once waits for the next flush, and what is left at the exit is let go.
  std::string pending;
  if (!console_out_.empty()) {
    pending = std::move(console_out_);
    pending.append(bytes);
    bytes = pending;
    console_out_.clear();
  }
  size_t done = 0;
  int err = write_fd(STDOUT_FILENO, bytes, &done);
  if (err == 0) return;
  if (err == kGaveUp) {
    console_out_.assign(bytes.substr(done));
  } else if (err == EPIPE) {
    console_closed_ = true;
  } else {
    console_errno_ = err;
  }
}

std::string PosixHost::console_error() const {
  return console_errno_ ? std::strerror(console_errno_) : "";
}

void PosixHost::error_write(std::initializer_list<Text> parts) {
  console_flush();
  std::string line;
  for (const Text& part : parts) {
    if (part.kind == TextKind::kName) {
      line.append(part.text);
      continue;
    }
    // A diagnostic stays one line, whatever bytes a log put in it.
    std::string own =
        part.kind == TextKind::kLog ? show_controls(part.text) : std::string(part.text);
    if (error_converter_) {
      error_converter_->convert(own, /*final=*/true, line);
    } else {
      line += own;
    }
  }
  line += '\n';
  write_fd(STDERR_FILENO, line);
}

PosixHost::~PosixHost() {
  console_flush();
}

}  // namespace vantelle
