// Tells which encoding a log or WRITER.LST is written in, from the block of
// it that begins where its bytes first leave ASCII. Shift-JIS is the rule:
// a file is taken for UTF-8 or EUC-JP only on strong evidence, so that no
// Shift-JIS file is ever converted; UTF-16 (its byte order mark) and
// ISO-2022-JP (its escape sequences) are told with certainty.
#pragma once

#include <cstddef>
#include <string_view>

#include "platform/text_codec.h"

namespace vantelle {

// What a strict UTF-8 reading of a text finds.
struct Utf8Survey {
  size_t wide = 0;     // characters of three or four bytes (U+0800 and up)
  size_t narrow = 0;   // characters of two bytes (U+0080 to U+07FF)
  size_t invalid = 0;  // bytes that begin no UTF-8 character
};

// Surveys `text`; a character cut off at its end counts for nothing unless
// `whole` says the text is the whole file.
Utf8Survey survey_utf8(std::string_view text, bool whole);

// What an EUC-JP reading of a text finds.
struct EucJpSurvey {
  size_t pairs = 0;   // characters of two or three bytes
  size_t broken = 0;  // bytes above 0x7F that begin no character
  // The EUC-JP form of 投稿者 or 投稿日 on the characters' boundaries:
  // half-width katakana around a level-2 kanji in CP932, which no board
  // writes.
  bool header_word = false;
};

// Surveys `text`, with a cut-off character at its end forgiven unless
// `whole`.
EucJpSurvey survey_euc_jp(std::string_view text, bool whole);

// survey_euc_jp for telling the encoding: it stops once the characters
// still possible could not make up for the broken bytes seen, and the
// survey then fails pairs_as_euc_jp.
EucJpSurvey survey_euc_jp_margin(std::string_view text, bool whole);

// True when `text` holds at least one EUC-JP double-byte character and no
// byte that breaks EUC-JP (a cut-off character at the end is forgiven
// unless `whole`).
bool looks_euc_jp(std::string_view text, bool whole);

// True when the line `line` of a file read in `encoding` (UTF-8 or
// EUC-JP) holds more bytes that begin no character than characters of
// more than one byte: it is Shift-JIS that came into the file, and is
// read as it stands.
bool line_is_cp932(TextEncoding encoding, std::string_view line);

inline constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
inline constexpr std::string_view kUtf16LeBom = "\xFF\xFE";
inline constexpr std::string_view kUtf16BeBom = "\xFE\xFF";

// Where the bytes of `text` first leave ASCII: a byte above 0x7F, or the
// escape sequence with which ISO-2022-JP takes up a JIS character set;
// text.size() when they never do.
size_t first_non_ascii(std::string_view text);

// The encoding of a file whose bytes that first leave ASCII begin `window`
// (up to its end when `whole`); `at_start` when that is the start of the
// file, where a UTF-16 byte order mark may stand. `guess` is the detection
// library's name for it: called only when the bytes themselves leave the
// question open.
template <typename Guess>
TextEncoding detect_encoding(std::string_view window, bool whole, Guess guess,
                             bool at_start = true);

// UTF-8 with a BOM, or with three- or four-byte characters and hardly a
// broken byte. Two-byte characters alone are no evidence: Shift-JIS
// half-width katakana often read as valid two-byte UTF-8.
bool is_utf8(std::string_view head, bool whole);

// ISO-2022-JP: no byte above 0x7F, and an escape sequence that takes up a
// JIS character set.
bool is_iso2022_jp(std::string_view head);

// True when the text surveyed forms EUC-JP characters with at most one
// broken byte per 32 of them (a cut made by a byte-wise tool, a stray
// byte, a word pasted in from Shift-JIS).
bool pairs_as_euc_jp(const EucJpSurvey& survey);

template <typename Guess>
TextEncoding detect_encoding(std::string_view window, bool whole, Guess guess, bool at_start) {
  if (at_start && window.starts_with(kUtf16LeBom)) return TextEncoding::kUtf16Le;
  if (at_start && window.starts_with(kUtf16BeBom)) return TextEncoding::kUtf16Be;
  if (is_utf8(window, whole)) return TextEncoding::kUtf8;
  if (is_iso2022_jp(window)) return TextEncoding::kIso2022Jp;
  // Half-width katakana in Shift-JIS also form valid EUC-JP pairs: the
  // header words or the library's reading of the text decide, on top of
  // the shape.
  EucJpSurvey euc = survey_euc_jp_margin(window, whole);
  if (pairs_as_euc_jp(euc) && (euc.header_word || guess(window) == "EUC-JP")) {
    return TextEncoding::kEucJp;
  }
  return TextEncoding::kCp932;
}

}  // namespace vantelle
