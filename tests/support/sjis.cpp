#include "support/sjis.h"

#include <iconv.h>

#include <cstdio>
#include <cstdlib>

namespace vantelle::test {

std::string sjis(std::string_view utf8) {
  iconv_t cd = iconv_open("CP932", "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1)) std::abort();
  std::string out(utf8.size() * 2 + 1, '\0');
  char* in = const_cast<char*>(utf8.data());
  size_t in_left = utf8.size();
  char* dst = out.data();
  size_t out_left = out.size();
  if (iconv(cd, &in, &in_left, &dst, &out_left) == static_cast<size_t>(-1)) {
    std::fprintf(stderr, "not convertible to CP932: %.*s\n", static_cast<int>(utf8.size()),
                 utf8.data());
    std::abort();
  }
  iconv_close(cd);
  out.resize(out.size() - out_left);
  return out;
}

}  // namespace vantelle::test
