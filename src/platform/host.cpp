/*
 * Makes missing directories through the derived host's virtual calls, and rewrites control bytes
 * as visible text for Host::print.
 */
#include "platform/host.h"

namespace vantelle {

std::string show_controls(std::string_view text) {
  std::string shown;
  shown.reserve(text.size());
  for (char c : text) {
    // Unsigned, since a Shift-JIS byte from 0x80 up would be negative in a signed char and pass
    // for a control.
    auto byte = static_cast<unsigned char>(c);
    if ((byte < 0x20 && c != '\n') || byte == 0x7F) {
      shown += '^';
      // DEL, 0x7F, becomes 0x3F, '?'.
      shown += static_cast<char>(byte ^ 0x40);
    } else {
      shown += c;
    }
  }
  return shown;
}

bool Host::make_directories(const std::string& path, std::string* failed) {
  std::vector<size_t> ends;
  for (size_t i = 1; i < path.size(); ++i) {
    // "a//b/c" gives 1, 4 and then 6; starting at 1 leaves out a leading separator.
    if (is_separator(path[i]) && !is_separator(path[i - 1])) ends.push_back(i);
  }
  ends.push_back(path.size());
  return make_directories_at(path, ends, failed);
}

bool Host::make_directories_at(const std::string& path, const std::vector<size_t>& ends,
                               std::string* failed) {
  // Back to the deepest directory that is there, then down making the rest.
  size_t first = ends.size();
  while (first > 0 && !directory_exists(path.substr(0, ends[first - 1]))) --first;
  // When the whole path exists, first equals ends.size() and nothing is made.
  for (size_t k = first; k < ends.size(); ++k) {
    std::string dir = path.substr(0, ends[k]);
    // Another run may have made it meanwhile.
    if (!make_directory(dir) && !directory_exists(dir)) {
      *failed = dir;
      return false;
    }
  }
  return true;
}

}  // namespace vantelle
