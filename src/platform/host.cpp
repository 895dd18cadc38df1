/*
 * Byte-wise text helpers that depend on no locale.
 */
#include "platform/host.h"

namespace vantelle {

std::string show_controls(std::string_view text) {
  std::string shown;
  shown.reserve(text.size());
  for (char c : text) {
    auto byte = static_cast<unsigned char>(c);
    if ((byte < 0x20 && c != '\n') || byte == 0x7F) {
      shown += '^';
      // Flipping bit 6 gives the caret letter: tab 0x09 becomes 'I', DEL 0x7F becomes '?'.
      // Shift-JIS trail bytes are never below 0x40 nor 0x7F, so double-byte characters stay whole.
      shown += static_cast<char>(byte ^ 0x40);
    } else {
      shown += c;
    }
  }
  return shown;
}

bool equal_ignoring_ascii_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    auto fold = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 0x20) : c; };
    if (fold(a[i]) != fold(b[i])) return false;
  }
  return true;
}

}  // namespace vantelle
