// Normalisation of Shift-JIS names before they are compared or used in file
// names: blank removal and the fold of full-width characters to half width.
#pragma once

#include <cstdint>
#include <string>

namespace vantelle {

// Removes every ' ', tab and full-width space (0x81 0x40) from `text`, in
// place. The scan tests each byte position and does not track characters.
void squeeze_blanks(std::string& text);

// Replaces, in place, each double-byte character that has a single-byte
// form (ASCII, half-width katakana or punctuation) with that byte.
void to_half_width(std::string& text);

// The single byte (< 0x100) that stands for the double-byte `code`, or
// `code` itself when there is none. Hiragana map to half-width katakana.
uint16_t half_width_of(uint16_t code);

}  // namespace vantelle
