// The console of Windows: text is gathered and written in large pieces; a
// real console gets it as wide characters converted from CP932, a
// redirected handle (a file, a pipe) the Shift-JIS bytes unchanged. Lines
// end in CR LF either way, the line end of the host.
#include "platform/win32_api.h"

#include <algorithm>

#include "platform/interrupts.h"
#include "platform/win32_host.h"
#include "text/cp932.h"

namespace vantelle {

namespace {

constexpr UINT kCp932 = 932;
constexpr wchar_t kReplacement = 0xFFFD;
// Bytes converted by one call of the system, and wide characters written by
// one call to the console (older consoles refuse large writes).
constexpr size_t kRunLimit = 64 * 1024;
constexpr size_t kConsoleChunk = 8 * 1024;
// The most a pipe that does not wait is given at a time: one with room at
// all takes this much.
constexpr size_t kPipeChunk = 4096;

// Appends the conversion of `run`, which holds whole characters only. A pair
// that code page 932 leaves unassigned becomes U+FFFD.
void convert_run(std::string_view run, std::wstring& out) {
  if (run.empty()) return;
  size_t at = out.size();
  out.resize(at + run.size());
  int n =
      ::MultiByteToWideChar(kCp932, MB_ERR_INVALID_CHARS, run.data(), static_cast<int>(run.size()),
                            out.data() + at, static_cast<int>(run.size()));
  if (n > 0) {
    out.resize(at + static_cast<size_t>(n));
    return;
  }
  // Some pair in the run does not convert: one character at a time.
  out.resize(at);
  for (size_t i = 0; i < run.size();) {
    int len = is_sjis_lead(static_cast<unsigned char>(run[i])) ? 2 : 1;
    wchar_t wide[2];
    int m = ::MultiByteToWideChar(kCp932, MB_ERR_INVALID_CHARS, run.data() + i, len, wide, 2);
    if (m > 0) {
      out.append(wide, static_cast<size_t>(m));
    } else {
      out += kReplacement;
    }
    i += static_cast<size_t>(len);
  }
}

// The console's line end is CR LF.
void expand_line_ends(std::wstring& out, size_t from) {
  size_t lf =
      static_cast<size_t>(std::count(out.begin() + static_cast<ptrdiff_t>(from), out.end(), L'\n'));
  if (lf == 0) return;
  std::wstring expanded = out.substr(0, from);
  expanded.reserve(out.size() + lf);
  for (size_t i = from; i < out.size(); ++i) {
    if (out[i] == L'\n') expanded += L'\r';
    expanded += out[i];
  }
  out.swap(expanded);
}

// Writes `text` to a console; 0, or the error of the call that failed.
DWORD write_console_text(HANDLE h, const std::wstring& text) {
  for (size_t at = 0; at < text.size();) {
    DWORD n = 0;
    DWORD chunk = static_cast<DWORD>(std::min(text.size() - at, kConsoleChunk));
    if (!::WriteConsoleW(h, text.data() + at, chunk, &n, nullptr)) return ::GetLastError();
    if (n == 0) return ERROR_WRITE_FAULT;
    at += n;
  }
  return 0;
}

// Appends the UTF-16 text of `name`, in the ANSI code page, to `out`.
void name_to_console(std::string_view name, std::wstring& out) {
  if (name.empty()) return;
  int size = static_cast<int>(name.size());
  size_t at = out.size();
  out.resize(at + name.size());
  int n = ::MultiByteToWideChar(CP_ACP, 0, name.data(), size, out.data() + at, size);
  out.resize(at + static_cast<size_t>(std::max(n, 0)));
  expand_line_ends(out, at);
}

// Shift-JIS has no 0x0A trail byte, so every LF byte is a line end.
std::string with_crlf(const std::string& text) {
  std::string out;
  out.reserve(text.size() + text.size() / 16);
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

// Once the run is interrupted, a pipe stops making its writer wait: a write
// takes what the pipe has room for at once, so that a reader that does not
// read cannot hold up the end of the run. True when `h` is such a pipe now.
// The mode belongs to the pipe's end, which other programs writing to it
// share: it changes only once Ctrl-C has asked the whole console to stop.
bool stops_waiting(HANDLE h) {
  if (interrupt_signal() == 0 || ::GetFileType(h) != FILE_TYPE_PIPE) return false;
  DWORD mode = PIPE_READMODE_BYTE | PIPE_NOWAIT;
  return ::SetNamedPipeHandleState(h, &mode, nullptr, nullptr) != 0;
}

// Writes `bytes` to a file or pipe; 0, or the error of the call that failed.
// What an interrupted run's pipe does not take is given up as if its reader
// had gone away (ERROR_NO_DATA).
DWORD write_bytes(HANDLE h, const std::string& bytes) {
  std::string text = with_crlf(bytes);
  bool not_waiting = false;
  for (size_t at = 0; at < text.size();) {
    if (!not_waiting) not_waiting = stops_waiting(h);
    DWORD n = 0;
    DWORD chunk =
        static_cast<DWORD>(std::min(text.size() - at, not_waiting ? kPipeChunk : kRunLimit));
    if (!::WriteFile(h, text.data() + at, chunk, &n, nullptr)) return ::GetLastError();
    if (n == 0) return not_waiting ? ERROR_NO_DATA : ERROR_WRITE_FAULT;
    at += n;
  }
  return 0;
}

}  // namespace

void cp932_to_console(std::string_view text, bool final, std::string& pending, std::wstring& out) {
  std::string joined;
  if (!pending.empty()) {
    joined = pending + std::string(text);
    pending.clear();
    text = joined;
  }
  size_t from = out.size();
  size_t run_start = 0;
  size_t i = 0;
  while (i < text.size()) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (is_sjis_single(c)) {
      ++i;
    } else if (is_sjis_lead(c) && i + 1 < text.size() &&
               is_sjis_trail(static_cast<unsigned char>(text[i + 1]))) {
      i += 2;
    } else if (is_sjis_lead(c) && i + 1 == text.size() && !final) {
      pending.assign(1, text[i]);
      break;
    } else {
      // A byte that starts no character; the next byte starts afresh.
      convert_run(text.substr(run_start, i - run_start), out);
      out += kReplacement;
      run_start = ++i;
      continue;
    }
    if (i - run_start >= kRunLimit) {
      convert_run(text.substr(run_start, i - run_start), out);
      run_start = i;
    }
  }
  convert_run(text.substr(run_start, i - run_start), out);
  expand_line_ends(out, from);
}

void Win32Host::write_console(const std::string& text, bool final) {
  HANDLE h = static_cast<HANDLE>(stdout_);
  // Once the console failed, or its reader went away, its text is dropped:
  // the files matter more.
  if (is_console_) {
    std::wstring wide;
    cp932_to_console(text, final, pending_, wide);
    if (!console_closed_ && console_errno_ == 0) note_console_result(write_console_text(h, wide));
  } else if (!console_closed_ && console_errno_ == 0) {
    note_console_result(write_bytes(h, text));
  }
}

void Win32Host::note_console_result(unsigned long err) {
  if (err == ERROR_BROKEN_PIPE || err == ERROR_NO_DATA) {
    console_closed_ = true;
  } else {
    console_errno_ = err;
  }
}

void Win32Host::console_write_name(std::string_view name) {
  // Redirected, a name is bytes like the rest; a console gets it converted
  // from the ANSI code page, not from CP932.
  if (!is_console_) {
    console_.append(name);
    return;
  }
  console_.flush();
  std::wstring wide;
  name_to_console(name, wide);
  if (!console_closed_ && console_errno_ == 0) {
    note_console_result(write_console_text(static_cast<HANDLE>(stdout_), wide));
  }
}

std::string Win32Host::console_error() const {
  return system_reason(console_errno_);
}

void Win32Host::error_write(std::initializer_list<Text> parts) {
  console_flush();
  HANDLE h = static_cast<HANDLE>(stderr_);
  if (err_is_console_) {
    std::wstring wide;
    std::string pending;
    for (const Text& part : parts) {
      if (part.kind == TextKind::kName) {
        name_to_console(part.text, wide);
      } else {
        std::string own =
            part.kind == TextKind::kLog ? show_controls(part.text) : std::string(part.text);
        cp932_to_console(own, /*final=*/true, pending, wide);
      }
    }
    wide += L"\r\n";
    write_console_text(h, wide);
    return;
  }
  std::string line;
  for (const Text& part : parts) {
    line.append(part.kind == TextKind::kLog ? show_controls(part.text) : std::string(part.text));
  }
  line += '\n';
  write_bytes(h, line);
}

Win32Host::~Win32Host() {
  console_flush();
}

}  // namespace vantelle
