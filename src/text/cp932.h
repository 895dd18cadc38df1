// The byte classes of Shift-JIS (code page 932): which bytes start a
// double-byte character and which may end one. Here, at the bottom of the
// layers, so that the console conversions of the hosts and the name
// normalisation above them read the bytes alike.
#pragma once

namespace vantelle {

// A byte that starts a double-byte character.
constexpr bool is_sjis_lead(unsigned char c) {
  return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

// A byte that is a character by itself: ASCII and the half-width katakana.
constexpr bool is_sjis_single(unsigned char c) {
  return c < 0x80 || (c >= 0xA1 && c <= 0xDF);
}

// A byte that may follow a lead byte as the second of its character.
constexpr bool is_sjis_trail(unsigned char c) {
  return c >= 0x40 && c <= 0xFC && c != 0x7F;
}

}  // namespace vantelle
