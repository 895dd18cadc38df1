#include "encoding/encoding_detect.h"

#include <cstdint>
#include <cstring>

#include "io/byte_scan.h"

namespace vantelle {

namespace {

// A UTF-8 file may carry a stray broken byte (a cut made by a byte-wise
// tool, say); Shift-JIS text breaks UTF-8 at nearly every kana and kanji.
// EUC-JP is held to the same margin.
constexpr size_t kCharsPerBrokenByte = 32;

// 投稿者 and 投稿日 in EUC-JP.
constexpr std::string_view kEucPostedBy = "\xC5\xEA\xB9\xC6\xBC\xD4";
constexpr std::string_view kEucPostedOn = "\xC5\xEA\xB9\xC6\xC6\xFC";

bool is_high(char c) {
  return static_cast<unsigned char>(c) >= 0x80;
}

// survey_utf8, which stops early once `hopeless(survey, bytes left)` says
// that the rest cannot outweigh the broken bytes seen.
template <typename Hopeless>
Utf8Survey survey_utf8_while(std::string_view text, bool whole, Hopeless hopeless) {
  Utf8Survey survey;
  size_t i = 0;
  while (i < text.size()) {
    if (!is_high(text[i])) {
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

// survey_euc_jp, which stops early once `hopeless(survey, bytes left)`
// says that the rest cannot outweigh the broken bytes seen.
template <typename Hopeless>
EucJpSurvey survey_euc_jp_while(std::string_view text, bool whole, Hopeless hopeless) {
  EucJpSurvey survey;
  size_t i = 0;
  while (i < text.size()) {
    if (!is_high(text[i])) {
      ++i;
      continue;
    }
    size_t n = char_length(TextEncoding::kEucJp, text.substr(i));
    if (n > text.size() - i) {
      if (whole) ++survey.broken;
      break;
    }
    if (n == 0) {
      ++survey.broken;
      ++i;
      if (hopeless(survey, text.size() - i)) break;
      continue;
    }
    std::string_view rest = text.substr(i);
    survey.header_word |= rest.starts_with(kEucPostedBy) || rest.starts_with(kEucPostedOn);
    ++survey.pairs;
    i += n;
  }
  return survey;
}

// The escape sequences that take up a JIS set in ISO-2022-JP: JIS X 0208
// (1978 and 1983), JIS X 0212, the half-width katakana of JIS X 0201.
bool is_jis_designation(std::string_view text) {
  for (std::string_view esc : {"\x1B$B", "\x1B$@", "\x1B$(D", "\x1B(I", "\x1B$(O", "\x1B$(Q"}) {
    if (text.starts_with(esc)) return true;
  }
  return false;
}

}  // namespace

Utf8Survey survey_utf8(std::string_view text, bool whole) {
  return survey_utf8_while(text, whole, [](const Utf8Survey&, size_t) { return false; });
}

EucJpSurvey survey_euc_jp(std::string_view text, bool whole) {
  return survey_euc_jp_while(text, whole, [](const EucJpSurvey&, size_t) { return false; });
}

// Shift-JIS text is given up on within its first few hundred bytes.
EucJpSurvey survey_euc_jp_margin(std::string_view text, bool whole) {
  return survey_euc_jp_while(text, whole, [](const EucJpSurvey& seen, size_t left) {
    return seen.pairs + left / 2 < kCharsPerBrokenByte * seen.broken;
  });
}

bool looks_euc_jp(std::string_view text, bool whole) {
  EucJpSurvey survey = survey_euc_jp(text, whole);
  return survey.pairs > 0 && survey.broken == 0;
}

bool pairs_as_euc_jp(const EucJpSurvey& survey) {
  return survey.pairs > 0 && survey.broken * kCharsPerBrokenByte <= survey.pairs;
}

bool line_is_cp932(TextEncoding encoding, std::string_view line) {
  if (encoding == TextEncoding::kEucJp) {
    EucJpSurvey survey = survey_euc_jp(line, true);
    return survey.broken > survey.pairs;
  }
  Utf8Survey survey = survey_utf8(line, true);
  return survey.invalid > survey.wide + survey.narrow;
}

size_t first_non_ascii(std::string_view text) {
  // Eight bytes at a time past plain ASCII: a file may begin with a long
  // run of it (a script, a style sheet) before its first Japanese text.
  size_t i = 0;
  while (i < text.size()) {
    if (text.size() - i >= 8) {
      uint64_t word;
      std::memcpy(&word, text.data() + i, 8);
      if ((word & 0x8080808080808080ULL) == 0 && scan_detail::has_byte<'\x1B'>(word) == 0) {
        i += 8;
        continue;
      }
    }
    if (is_high(text[i])) return i;
    if (text[i] == '\x1B' && is_jis_designation(text.substr(i))) return i;
    ++i;
  }
  return text.size();
}

bool is_utf8(std::string_view head, bool whole) {
  if (head.starts_with(kUtf8Bom)) return true;
  // Shift-JIS text is given up on within its first few kilobytes: the wide
  // characters still possible (three bytes or more each) could no longer
  // make up for the broken bytes.
  Utf8Survey survey = survey_utf8_while(head, whole, [](const Utf8Survey& seen, size_t left) {
    return seen.wide + left / 3 < kCharsPerBrokenByte * seen.invalid;
  });
  return survey.wide > 0 && survey.wide >= kCharsPerBrokenByte * survey.invalid;
}

bool is_iso2022_jp(std::string_view head) {
  bool designated = false;
  for (size_t i = 0; i < head.size(); ++i) {
    if (is_high(head[i])) return false;
    if (head[i] == '\x1B') designated |= is_jis_designation(head.substr(i));
  }
  return designated;
}

}  // namespace vantelle
