// Comparisons of Shift-JIS byte strings. The ASCII fold maps 'a'-'z' to
// 'A'-'Z' and leaves every other byte alone; it does not track double-byte
// characters, so a trail byte in 0x61-0x7A is folded too (deliberate: the
// file formats have always compared names that way).
#pragma once

#include <string_view>

namespace vantelle {

constexpr char ascii_fold(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 0x20) : c;
}

// The other way: 'A'-'Z' to 'a'-'z', every other byte as it is.
constexpr char ascii_lower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 0x20) : c;
}

constexpr bool is_ascii_letter(char c) {
  return ascii_fold(c) >= 'A' && ascii_fold(c) <= 'Z';
}

constexpr bool is_ascii_alnum(char c) {
  return is_ascii_letter(c) || (c >= '0' && c <= '9');
}

// True when `a` and `b` have the same length and are equal after the fold.
inline bool fold_equal(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (ascii_fold(a[i]) != ascii_fold(b[i])) return false;
  }
  return true;
}

// True when `text` begins with `prefix`, compared with the fold.
inline bool fold_starts_with(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && fold_equal(text.substr(0, prefix.size()), prefix);
}

}  // namespace vantelle
