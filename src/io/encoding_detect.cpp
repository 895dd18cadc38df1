#include "io/encoding_detect.h"

namespace vantelle {

namespace {

// A UTF-8 file may carry a stray broken byte (a cut made by a byte-wise
// tool, say); Shift-JIS text breaks UTF-8 at nearly every kana and kanji.
constexpr size_t kWidePerBrokenByte = 32;

}  // namespace

Utf8Survey survey_utf8(std::string_view text, bool whole) {
  Utf8Survey survey;
  size_t i = 0;
  while (i < text.size()) {
    if (static_cast<unsigned char>(text[i]) < 0x80) {
      ++i;
      continue;
    }
    size_t n = char_length(TextEncoding::kUtf8, text.substr(i));
    if (n > text.size() - i) {
      if (whole) ++survey.invalid;
      break;
    }
    if (n == 0) {
      ++survey.invalid;
      ++i;
      continue;
    }
    ++(n == 2 ? survey.narrow : survey.wide);
    i += n;
  }
  return survey;
}

bool looks_euc_jp(std::string_view text, bool whole) {
  size_t pairs = 0;
  size_t i = 0;
  while (i < text.size()) {
    if (static_cast<unsigned char>(text[i]) < 0x80) {
      ++i;
      continue;
    }
    size_t n = char_length(TextEncoding::kEucJp, text.substr(i));
    if (n == 0) return false;
    if (n > text.size() - i) return !whole && pairs > 0;
    ++pairs;
    i += n;
  }
  return pairs > 0;
}

bool is_utf8(std::string_view head, bool whole) {
  if (head.starts_with(kUtf8Bom)) return true;
  Utf8Survey survey = survey_utf8(head, whole);
  return survey.wide > 0 && survey.wide >= kWidePerBrokenByte * survey.invalid;
}

}  // namespace vantelle
