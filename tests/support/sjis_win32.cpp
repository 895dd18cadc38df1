/*
 * Converts UTF-8 to code page 932 by way of UTF-16, and aborts the process when either step fails
 * or loses a character.
 */
#include "support/sjis.h"

#include "platform/win32_api.h"

#include <cstdio>
#include <cstdlib>

namespace vantelle::test {

namespace {

[[noreturn]] void not_convertible(std::string_view utf8) {
  std::fprintf(stderr, "not convertible to CP932: %.*s\n", static_cast<int>(utf8.size()),
               utf8.data());
  std::abort();
}

}  // namespace

std::string sjis(std::string_view utf8) {
  if (utf8.empty()) return {};
  int size = static_cast<int>(utf8.size());
  // A UTF-8 text never has fewer bytes than its UTF-16 form has units.
  std::wstring wide(utf8.size(), L'\0');
  int wide_size =
      ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), size, wide.data(), size);
  if (wide_size <= 0) not_convertible(utf8);
  // One UTF-16 unit becomes at most two bytes here, as 森 does.
  std::string out(static_cast<size_t>(wide_size) * 2, '\0');
  BOOL lossy = FALSE;
  int out_size = ::WideCharToMultiByte(932, WC_NO_BEST_FIT_CHARS, wide.data(), wide_size,
                                       out.data(), static_cast<int>(out.size()), nullptr, &lossy);
  if (out_size <= 0 || lossy) not_convertible(utf8);
  out.resize(static_cast<size_t>(out_size));
  return out;
}

}  // namespace vantelle::test
