#include "text/chars.h"

#include "text/cp932.h"

namespace vantelle {

namespace {

unsigned char byte_at(std::string_view text, size_t i) {
  return static_cast<unsigned char>(text[i]);
}

bool in_range(unsigned char c, unsigned char low, unsigned char high) {
  return c >= low && c <= high;
}

// The length of a character whose first byte says it is `n` bytes long and
// whose bytes after the first must lie in [low, high] (the second byte in
// [low2, high2]): 0 when a byte present breaks that, n otherwise.
size_t shaped(std::string_view text, size_t n, unsigned char low2, unsigned char high2,
              unsigned char low, unsigned char high) {
  for (size_t i = 1; i < n && i < text.size(); ++i) {
    unsigned char c = byte_at(text, i);
    bool ok = i == 1 ? in_range(c, low2, high2) : in_range(c, low, high);
    if (!ok) return 0;
  }
  return n;
}

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
size_t utf8_length(std::string_view text) {
  unsigned char c = byte_at(text, 0);
  if (c < 0x80) return 1;
  if (in_range(c, 0xC2, 0xDF)) return shaped(text, 2, 0x80, 0xBF, 0x80, 0xBF);
  if (c == 0xE0) return shaped(text, 3, 0xA0, 0xBF, 0x80, 0xBF);
  if (c == 0xED) return shaped(text, 3, 0x80, 0x9F, 0x80, 0xBF);
  if (in_range(c, 0xE1, 0xEF)) return shaped(text, 3, 0x80, 0xBF, 0x80, 0xBF);
  if (c == 0xF0) return shaped(text, 4, 0x90, 0xBF, 0x80, 0xBF);
  if (in_range(c, 0xF1, 0xF3)) return shaped(text, 4, 0x80, 0xBF, 0x80, 0xBF);
  if (c == 0xF4) return shaped(text, 4, 0x80, 0x8F, 0x80, 0xBF);
  return 0;
}

// EUC-JP: JIS X 0208 pairs, half-width katakana after 0x8E, JIS X 0212
// triples after 0x8F.
size_t euc_jp_length(std::string_view text) {
  unsigned char c = byte_at(text, 0);
  if (c < 0x80) return 1;
  if (c == 0x8E) return shaped(text, 2, 0xA1, 0xDF, 0xA1, 0xDF);
  if (c == 0x8F) return shaped(text, 3, 0xA1, 0xFE, 0xA1, 0xFE);
  if (in_range(c, 0xA1, 0xFE)) return shaped(text, 2, 0xA1, 0xFE, 0xA1, 0xFE);
  return 0;
}

// UTF-16 in the byte order `big`: a unit, or a surrogate pair.
unsigned utf16_unit(std::string_view text, size_t i, bool big) {
  unsigned a = byte_at(text, i), b = byte_at(text, i + 1);
  return big ? a << 8 | b : b << 8 | a;
}

size_t utf16_length(std::string_view text, bool big) {
  if (text.size() < 2) return 2;
  unsigned unit = utf16_unit(text, 0, big);
  if (unit < 0xD800 || unit > 0xDFFF) return 2;
  if (unit > 0xDBFF) return 0;  // a low surrogate first
  if (text.size() < 4) return 4;
  unsigned low = utf16_unit(text, 2, big);
  return low >= 0xDC00 && low <= 0xDFFF ? 4 : 0;
}

size_t cp932_length(std::string_view text) {
  if (!is_sjis_lead(byte_at(text, 0))) return 1;
  if (text.size() < 2) return 2;
  return is_sjis_trail(byte_at(text, 1)) ? 2 : 0;
}

// UTF-8 finds its own boundaries: only a lead byte among the last three can
// begin a character that the end cuts off. The same answer as
// the walk of whole_chars_size.
size_t utf8_whole_size(std::string_view text) {
  for (size_t back = 1; back <= 3 && back <= text.size(); ++back) {
    size_t at = text.size() - back;
    if ((byte_at(text, at) & 0xC0) == 0x80) continue;  // a continuation byte
    size_t n = utf8_length(text.substr(at));
    return n > back ? at : text.size();
  }
  return text.size();
}

}  // namespace

size_t char_length(TextEncoding encoding, std::string_view text) {
  if (text.empty()) return 0;
  switch (encoding) {
    case TextEncoding::kUtf8:
      return utf8_length(text);
    case TextEncoding::kEucJp:
      return euc_jp_length(text);
    case TextEncoding::kUtf16Le:
      return utf16_length(text, false);
    case TextEncoding::kUtf16Be:
      return utf16_length(text, true);
    case TextEncoding::kIso2022Jp:
      return 1;
    case TextEncoding::kCp932:
      break;
  }
  return cp932_length(text);
}

size_t broken_length(TextEncoding encoding, std::string_view text) {
  bool utf16 = encoding == TextEncoding::kUtf16Le || encoding == TextEncoding::kUtf16Be;
  return utf16 && text.size() >= 2 ? 2 : 1;
}

size_t whole_chars_size(TextEncoding encoding, std::string_view text) {
  if (encoding == TextEncoding::kUtf8) return utf8_whole_size(text);
  size_t i = 0;
  while (i < text.size()) {
    size_t n = char_length(encoding, text.substr(i));
    if (n == 0) n = broken_length(encoding, text.substr(i));  // it stands alone
    if (n > text.size() - i) return i;
    i += n;
  }
  return i;
}

}  // namespace vantelle
