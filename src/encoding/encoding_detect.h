// Tells which encoding a log or WRITER.LST is written in, from its first
// block. Shift-JIS is the rule: a file is taken for UTF-8 or EUC-JP only on
// strong evidence, so that no Shift-JIS file is ever converted.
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

// True when `text` holds at least one EUC-JP double-byte character and no
// byte that breaks EUC-JP (a cut-off character at the end is forgiven
// unless `whole`).
bool looks_euc_jp(std::string_view text, bool whole);

inline constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

// The encoding of a file that begins with `head` (the whole file when
// `whole`). `guess` is the detection library's name for it: called only
// when the bytes themselves leave the question open.
template <typename Guess>
TextEncoding detect_encoding(std::string_view head, bool whole, Guess guess);

// UTF-8 with a BOM, or with three- or four-byte characters and hardly a
// broken byte. Two-byte characters alone are no evidence: Shift-JIS
// half-width katakana often read as valid two-byte UTF-8.
bool is_utf8(std::string_view head, bool whole);

template <typename Guess>
TextEncoding detect_encoding(std::string_view head, bool whole, Guess guess) {
  if (is_utf8(head, whole)) return TextEncoding::kUtf8;
  // Half-width katakana in Shift-JIS also form valid EUC-JP pairs: the
  // library's reading of the text decides, on top of the shape.
  if (looks_euc_jp(head, whole) && guess(head) == "EUC-JP") return TextEncoding::kEucJp;
  return TextEncoding::kCp932;
}

}  // namespace vantelle
