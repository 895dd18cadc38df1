#include "index/thread_subject.h"

#include <utility>

namespace vantelle {

namespace {

constexpr std::string_view kLetters[] = {"Re", "RE", "re", "Ｒｅ", "ＲＥ", "ｒｅ"};
constexpr std::string_view kColons[] = {":", "："};
constexpr std::string_view kArrows[] = {">", "＞", "&gt;"};
constexpr std::string_view kBlanks[] = {" ", "\t", "　"};
// A count's opening and closing marks: "^2" has none of the latter.
constexpr std::pair<std::string_view, std::string_view> kCounts[] = {
    {"^", ""}, {"(", ")"}, {"[", "]"}};

bool take(std::string_view& rest, std::string_view prefix) {
  if (!rest.starts_with(prefix)) return false;
  rest.remove_prefix(prefix.size());
  return true;
}

template <size_t N>
bool take_any(std::string_view& rest, const std::string_view (&prefixes)[N]) {
  for (std::string_view prefix : prefixes) {
    if (take(rest, prefix)) return true;
  }
  return false;
}

bool take_digits(std::string_view& rest) {
  size_t n = 0;
  while (n < rest.size() && rest[n] >= '0' && rest[n] <= '9') ++n;
  rest.remove_prefix(n);
  return n > 0;
}

// Takes a count ("^2", "(2)", "[2]") when one is there.
void take_count(std::string_view& rest) {
  for (const auto& [open, close] : kCounts) {
    std::string_view r = rest;
    if (take(r, open) && take_digits(r) && take(r, close)) {
      rest = r;
      return;
    }
  }
}

// Takes one reply mark; false, and `rest` as it was, when none begins it.
bool take_reply_mark(std::string_view& rest) {
  std::string_view r = rest;
  if (!take_any(r, kLetters)) return false;
  if (!take_any(r, kArrows)) {
    take_count(r);
    if (!take_any(r, kColons)) return false;
  }
  rest = r;
  return true;
}

void skip_blanks(std::string_view& rest) {
  while (take_any(rest, kBlanks)) {
  }
}

}  // namespace

std::string_view thread_subject(std::string_view title) {
  skip_blanks(title);
  while (take_reply_mark(title)) skip_blanks(title);
  return title;
}

}  // namespace vantelle
