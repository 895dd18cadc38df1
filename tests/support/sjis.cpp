/*
 * Converts text between encodings through iconv; the Shift-JIS helper aborts the process when its
 * text cannot be converted, so callers need no error check.
 */
#include "support/sjis.h"

#include <iconv.h>

#include <cstdio>
#include <cstdlib>

namespace vantelle::test {

std::optional<std::string> recode(std::string_view text, const char* from, const char* to) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) std::abort();
  // Room for growth: a one-byte CP932 katakana takes three bytes in UTF-8, within the four
  // allowed.
  std::string out(text.size() * 4 + 1, '\0');
  char* in = const_cast<char*>(text.data());
  size_t in_left = text.size();
  char* dst = out.data();
  size_t out_left = out.size();
  size_t r = iconv(cd, &in, &in_left, &dst, &out_left);
  iconv_close(cd);
  // Invalid or cut-off input fails the whole conversion; the part already written is dropped.
  if (r == static_cast<size_t>(-1)) return std::nullopt;
  out.resize(out.size() - out_left);
  return out;
}

std::string sjis(std::string_view utf8) {
  std::optional<std::string> out = recode(utf8, "UTF-8", "CP932");
  if (!out) {
    std::fprintf(stderr, "not convertible to CP932: %.*s\n", static_cast<int>(utf8.size()),
                 utf8.data());
    std::abort();
  }
  return *out;
}

}  // namespace vantelle::test
