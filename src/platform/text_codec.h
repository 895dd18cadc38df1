// Text in the encodings the tool reads and writes: CP932 (Shift-JIS), UTF-8
// and EUC-JP. The character boundaries are portable; the conversions and the
// detection library are host services.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace vantelle {

enum class TextEncoding { kCp932, kUtf8, kEucJp };

// The length of the character that begins `text` in `encoding`, by its
// shape alone: 0 when its first byte cannot begin one (or `text` is empty),
// and more than text.size() when `text` ends inside it.
size_t char_length(TextEncoding encoding, std::string_view text);

// How many bytes of `text` form whole characters: what is left is the start
// of a character cut off by the end of `text` (at most three bytes).
size_t whole_chars_size(TextEncoding encoding, std::string_view text);

// Converts text from one encoding into another. A character that has no
// form in the target becomes the reference "&#N;" (N its code point, in
// decimal); a byte that does not decode is kept as it is.
class TextConverter {
 public:
  virtual ~TextConverter() = default;
  // Appends the conversion of `text` to `out`. A character cut off at the end
  // of `text` is taken as bytes that do not decode: callers that convert a
  // stream in pieces pass whole characters only (whole_chars_size).
  virtual void convert(std::string_view text, std::string& out) = 0;
};

// A converter from `from` to `to`, or null when the host has none.
std::unique_ptr<TextConverter> open_text_converter(TextEncoding from, TextEncoding to);

// The name the host's charset detection library gives the encoding of
// `sample` ("EUC-JP", "SHIFT_JIS", ...), or empty when it has no answer.
std::string guess_charset(std::string_view sample);

}  // namespace vantelle
