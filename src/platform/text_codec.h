// The host's services for text in the encodings the tool reads and writes:
// conversions between them, and the charset detection library.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "text/chars.h"

namespace vantelle {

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
