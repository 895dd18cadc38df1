#include "io/utf8_table_converter.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace vantelle {

namespace {

// Per code point: 0 when the host converter must answer, a byte (1-0xFF),
// or a lead and a trail byte (0x8100 and above).
using Table = std::vector<uint16_t>;

constexpr uint16_t kAsk = 0;

std::string utf8_of(uint32_t cp) {
  std::string s;
  if (cp < 0x80) {
    s += static_cast<char>(cp);
  } else if (cp < 0x800) {
    s += static_cast<char>(0xC0 | (cp >> 6));
    s += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    s += static_cast<char>(0xE0 | (cp >> 12));
    s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (cp & 0x3F));
  }
  return s;
}

uint16_t entry_of(const std::string& cp932) {
  auto b0 = static_cast<unsigned char>(cp932.empty() ? 0 : cp932[0]);
  if (cp932.size() == 1 && b0 != 0 && b0 != '&') return b0;
  if (cp932.size() == 2 && b0 >= 0x81) {
    return static_cast<uint16_t>(b0 << 8 | static_cast<unsigned char>(cp932[1]));
  }
  return kAsk;  // a reference, or something the table does not hold
}

// The table, from `slow`; empty when `slow` does not keep ASCII as it is.
Table make_table(TextConverter& slow) {
  std::string ascii, converted;
  for (uint32_t cp = 0; cp < 0x80; ++cp) ascii += static_cast<char>(cp);
  slow.convert(ascii, converted);
  if (converted != ascii) return {};
  Table table(0x10000, kAsk);
  for (uint32_t cp = 0x80; cp < 0x10000; ++cp) {
    if (cp >= 0xD800 && cp < 0xE000) continue;  // surrogates do not decode
    converted.clear();
    slow.convert(utf8_of(cp), converted);
    table[cp] = entry_of(converted);
  }
  return table;
}

bool is_continuation(unsigned char b) {
  return (b & 0xC0) == 0x80;
}

// The code point of the two- or three-byte character at `p` (at most `left`
// bytes there) and its length; length 0 when it is none such: broken, cut
// off, or beyond the Basic Multilingual Plane.
size_t decode_bmp(const unsigned char* p, size_t left, uint32_t* cp) {
  // Three bytes first: kana and kanji.
  if (p[0] >= 0xE0 && p[0] <= 0xEF) {
    if (left < 3 || !is_continuation(p[1]) || !is_continuation(p[2])) return 0;
    if (p[0] == 0xE0 && p[1] < 0xA0) return 0;   // overlong
    if (p[0] == 0xED && p[1] >= 0xA0) return 0;  // a surrogate
    *cp = (p[0] & 0x0Fu) << 12 | (p[1] & 0x3Fu) << 6 | (p[2] & 0x3Fu);
    return 3;
  }
  if (p[0] < 0xC2 || p[0] > 0xDF || left < 2 || !is_continuation(p[1])) return 0;
  *cp = (p[0] & 0x1Fu) << 6 | (p[1] & 0x3Fu);
  return 2;
}

class Utf8TableConverter : public TextConverter {
 public:
  Utf8TableConverter(std::unique_ptr<TextConverter> slow, const Table& table)
      : slow_(std::move(slow)), table_(table) {}

  void convert(std::string_view text, std::string& out) override {
    auto p = reinterpret_cast<const unsigned char*>(text.data());
    size_t n = text.size(), i = 0;
    // No character of the table is longer in CP932 than in UTF-8: the room
    // of the input's length is enough until the host converter is asked.
    size_t w = out.size();
    out.resize(w + n);
    while (i < n) {
      size_t run = i;
      while (run < n && p[run] < 0x80) ++run;
      std::memcpy(out.data() + w, text.data() + i, run - i);
      w += run - i;
      i = run;
      while (i < n && p[i] >= 0x80) {
        uint32_t cp = 0;
        size_t length = decode_bmp(p + i, n - i, &cp);
        uint16_t entry = length > 0 ? table_[cp] : kAsk;
        if (entry == kAsk) {
          // The host converter takes the bytes up to the next ASCII byte,
          // which always begins a character of its own.
          size_t end = i + 1;
          while (end < n && p[end] >= 0x80) ++end;
          out.resize(w);
          slow_->convert(text.substr(i, end - i), out);
          w = out.size();
          out.resize(w + (n - end));
          i = end;
          break;
        }
        if (entry >= 0x100) out[w++] = static_cast<char>(entry >> 8);
        out[w++] = static_cast<char>(entry & 0xFF);
        i += length;
      }
    }
    out.resize(w);
  }

 private:
  std::unique_ptr<TextConverter> slow_;
  const Table& table_;
};

}  // namespace

std::unique_ptr<TextConverter> utf8_table_converter(std::unique_ptr<TextConverter> slow) {
  // Made once per run, on the first UTF-8 file; the host's conversion does
  // not change while the tool runs.
  static const Table* table = new Table(make_table(*slow));
  if (table->empty()) return slow;
  return std::make_unique<Utf8TableConverter>(std::move(slow), *table);
}

}  // namespace vantelle
