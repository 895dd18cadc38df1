#include "encoding/encoding_detect.h"

namespace vantelle {

namespace {

// A UTF-8 file may carry a stray broken byte (a cut made by a byte-wise
// tool, say); Shift-JIS text breaks UTF-8 at nearly every kana and kanji.
constexpr size_t kWidePerBrokenByte = 32;

// survey_utf8, which stops early once `hopeless(survey, bytes left)` says
// that the rest cannot outweigh the broken bytes seen.
template <typename Hopeless>
Utf8Survey survey_utf8_while(std::string_view text, bool whole, Hopeless hopeless) {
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
      if (hopeless(survey, text.size() - i)) break;
      continue;
    }
    ++(n == 2 ? survey.narrow : survey.wide);
    i += n;
  }
  return survey;
}

}  // namespace

Utf8Survey survey_utf8(std::string_view text, bool whole) {
  return survey_utf8_while(text, whole, [](const Utf8Survey&, size_t) { return false; });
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
  // Shift-JIS text is given up on within its first few kilobytes: the wide
  // characters still possible (three bytes or more each) could no longer
  // make up for the broken bytes.
  Utf8Survey survey = survey_utf8_while(head, whole, [](const Utf8Survey& seen, size_t left) {
    return seen.wide + left / 3 < kWidePerBrokenByte * seen.invalid;
  });
  return survey.wide > 0 && survey.wide >= kWidePerBrokenByte * survey.invalid;
}

}  // namespace vantelle
