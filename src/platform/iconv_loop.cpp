/*
 * Calls iconv again and again, growing the output string between calls, until the input is used up
 * or iconv stops for a reason other than a full buffer.
 */
#include "platform/iconv_loop.h"

#include <errno.h>

#include <algorithm>

namespace vantelle {

namespace {

// Makes `out` hold at least `need` bytes after its first `used`.
void make_room(std::string& out, size_t used, size_t need) {
  if (out.size() - used < need) out.resize(std::max(out.size() * 2, used + need));
}

}  // namespace

size_t iconv_into(iconv_t cd, std::string_view text, std::string& out, size_t* written) {
  char* in = const_cast<char*>(text.data());
  size_t in_left = text.size();
  while (in_left > 0) {
    // Ten bytes left ask for 46 bytes of room.
    make_room(out, *written, in_left * 3 + 16);
    // Taken afresh each pass, since growing may move the buffer.
    char* dst = out.data() + *written;
    size_t out_left = out.size() - *written;
    size_t r = iconv(cd, &in, &in_left, &dst, &out_left);
    *written = static_cast<size_t>(dst - out.data());
    if (r == static_cast<size_t>(-1) && errno != E2BIG) break;
  }
  return text.size() - in_left;
}

}  // namespace vantelle
