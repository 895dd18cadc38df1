// The encodings the tool reads and writes, CP932 (Shift-JIS), UTF-8,
// EUC-JP, UTF-16 and ISO-2022-JP, and where their characters begin and
// end, told by the bytes' shapes alone.
#pragma once

#include <cstddef>
#include <string_view>

namespace vantelle {

enum class TextEncoding { kCp932, kUtf8, kEucJp, kUtf16Le, kUtf16Be, kIso2022Jp };

// The length of the character that begins `text` in `encoding`, by its
// shape alone: 0 when its first byte cannot begin one (or `text` is empty),
// and more than text.size() when `text` ends inside it. UTF-16 counts in
// units of two bytes (a unit that begins no character is 0 too); in
// ISO-2022-JP the escape sequences tell the characters, not the bytes, so
// every byte is one.
size_t char_length(TextEncoding encoding, std::string_view text);

// How many bytes of `text` form whole characters: what is left is the start
// of a character cut off by the end of `text` (at most three bytes).
size_t whole_chars_size(TextEncoding encoding, std::string_view text);

// The bytes that stand alone where `text` begins no character of
// `encoding`: a UTF-16 unit, or one byte.
size_t broken_length(TextEncoding encoding, std::string_view text);

}  // namespace vantelle
