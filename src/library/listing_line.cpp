#include "library/listing_line.h"

namespace vantelle {

namespace {

// " さん [ " and the line's end " ]" in UTF-8.
constexpr std::string_view kSanOpen = " \xE3\x81\x95\xE3\x82\x93 [ ";
constexpr std::string_view kClose = " ]";
constexpr std::string_view kPathEnd = " : ";

// The length of the UTF-8 sequence that starts with `lead`, 0 for a byte
// that starts none.
size_t sequence_length(unsigned char lead) {
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

// True when the sequence of `length` bytes at `p` is a shortest form of a
// scalar value (no overlong form, no surrogate, nothing past U+10FFFF).
bool valid_sequence(const unsigned char* p, size_t length) {
  for (size_t i = 1; i < length; ++i) {
    if ((p[i] & 0xC0) != 0x80) return false;
  }
  if (length == 3) {
    if (p[0] == 0xE0 && p[1] < 0xA0) return false;
    if (p[0] == 0xED && p[1] >= 0xA0) return false;
  }
  if (length == 4) {
    if (p[0] == 0xF0 && p[1] < 0x90) return false;
    if (p[0] == 0xF4 && p[1] >= 0x90) return false;
  }
  return true;
}

// Appends `text` with each byte that starts no valid UTF-8 sequence made
// U+FFFD.
void append_valid_utf8(std::string_view text, std::string& out) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  for (size_t i = 0; i < text.size();) {
    size_t length = sequence_length(p[i]);
    if (length == 0 || length > text.size() - i || !valid_sequence(p + i, length)) {
      out += "\xEF\xBF\xBD";
      ++i;
    } else {
      out.append(text.substr(i, length));
      i += length;
    }
  }
}

ListingLine foreign_line(std::string_view line, bool utf8, ListingText& text) {
  ListingLine read;
  read.text = text.utf8(line, utf8);
  return read;
}

}  // namespace

std::string ListingText::utf8(std::string_view text, bool is_utf8) {
  if (is_utf8) return std::string(text);
  std::string converted, out;
  if (cp932_) {
    cp932_->convert(text, converted);
  } else {
    converted = text;
  }
  append_valid_utf8(converted, out);
  return out;
}

std::string ListingText::utf8(std::string_view line) {
  return utf8(line, is_utf8_text(line));
}

bool is_utf8_text(std::string_view text) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  size_t size = text.size();
  bool multi = false;
  for (size_t i = 0; i < size;) {
    size_t length = sequence_length(p[i]);
    if (length == 0 || length > size - i || !valid_sequence(p + i, length)) return false;
    multi |= length > 1;
    i += length;
  }
  return multi;
}

ListingLine read_listing_line(std::string_view line, ListingText& text) {
  bool utf8 = is_utf8_text(line);
  // The path is right-aligned with blanks and holds none itself.
  size_t start = line.find_first_not_of(' ');
  size_t stop = start == std::string_view::npos ? start : line.find(' ', start);
  if (stop == std::string_view::npos || line.substr(stop, kPathEnd.size()) != kPathEnd) {
    return foreign_line(line, utf8, text);
  }
  std::string rest = text.utf8(line.substr(stop + kPathEnd.size()), utf8);
  size_t san = rest.find(kSanOpen);
  size_t title = san == std::string::npos ? san : san + kSanOpen.size();
  if (san == std::string::npos || !rest.ends_with(kClose) || rest.size() - kClose.size() < title) {
    return foreign_line(line, utf8, text);
  }
  ListingLine read;
  read.parsed = true;
  read.utf8 = utf8;
  read.path = line.substr(start, stop - start);
  read.name = rest.substr(0, san);
  read.title = rest.substr(title, rest.size() - kClose.size() - title);
  return read;
}

}  // namespace vantelle
