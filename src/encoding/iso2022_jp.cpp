#include "encoding/iso2022_jp.h"

namespace vantelle {

namespace {

constexpr char kEsc = '\x1B';
constexpr char kShiftOut = '\x0E';
constexpr char kShiftIn = '\x0F';

bool is_graphic(unsigned char c) {
  return c >= 0x21 && c <= 0x7E;
}

}  // namespace

size_t Iso2022JpToEucJp::take_escape(std::string_view text) {
  struct Escape {
    std::string_view bytes;
    Set set;
  };
  // JIS X 0213 plane 1 (ESC $ ( O, ESC $ ( Q) holds JIS X 0208 at the same
  // codes, and the NEC row 13 (①) where EUC-JP-MS has it.
  static constexpr Escape kEscapes[] = {{"\x1B(B", Set::kAscii},     {"\x1B(J", Set::kAscii},
                                        {"\x1B(I", Set::kKatakana},  {"\x1B$@", Set::kJisX0208},
                                        {"\x1B$B", Set::kJisX0208},  {"\x1B$(Q", Set::kJisX0208},
                                        {"\x1B$(O", Set::kJisX0208}, {"\x1B$(D", Set::kJisX0212}};
  // ESC & @ announces the 1990 revision before ESC $ B: nothing to do.
  if (text.starts_with("\x1B&@")) return 3;
  bool cut_off = false;
  for (const Escape& esc : kEscapes) {
    if (text.starts_with(esc.bytes)) {
      set_ = esc.set;
      return esc.bytes.size();
    }
    cut_off |= text.size() < esc.bytes.size() && esc.bytes.starts_with(text);
  }
  cut_off |= text.size() < 3 && std::string_view("\x1B&@").starts_with(text);
  return cut_off ? text.size() + 1 : 0;
}

void Iso2022JpToEucJp::put_char(unsigned char c, std::string& out) {
  bool katakana = shifted_out_ || set_ == Set::kKatakana;
  if (katakana && c >= 0x21 && c <= 0x5F) {
    out += '\x8E';
    c |= 0x80;
  }
  out += static_cast<char>(c);
}

void Iso2022JpToEucJp::put_pair(unsigned char first, unsigned char second, std::string& out) {
  if (set_ == Set::kJisX0212) out += '\x8F';
  out += static_cast<char>(first | 0x80);
  out += static_cast<char>(second | 0x80);
}

void Iso2022JpToEucJp::feed(std::string_view piece, std::string& out) {
  std::string joined;
  if (!held_.empty()) {
    joined = held_ + std::string(piece);
    held_.clear();
    piece = joined;
  }
  size_t i = 0;
  while (i < piece.size()) {
    auto c = static_cast<unsigned char>(piece[i]);
    if (c == kEsc) {
      size_t n = take_escape(piece.substr(i));
      if (n > piece.size() - i) {
        held_.assign(piece.substr(i));
        return;
      }
      if (n > 0) {
        i += n;
        continue;
      }
    }
    if (c == kShiftOut || c == kShiftIn) {
      shifted_out_ = c == kShiftOut;
      ++i;
      continue;
    }
    bool pair =
        !shifted_out_ && (set_ == Set::kJisX0208 || set_ == Set::kJisX0212) && is_graphic(c);
    if (pair && i + 1 == piece.size()) {
      held_.assign(piece.substr(i));
      return;
    }
    // A character of a double-byte set is both its bytes; a lone byte
    // before a control goes out as it is.
    if (pair && is_graphic(static_cast<unsigned char>(piece[i + 1]))) {
      put_pair(c, static_cast<unsigned char>(piece[i + 1]), out);
      i += 2;
      continue;
    }
    put_char(c, out);
    ++i;
  }
}

void Iso2022JpToEucJp::finish(std::string& out) {
  out += held_;
  held_.clear();
}

}  // namespace vantelle
