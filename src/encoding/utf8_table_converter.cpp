#include "encoding/utf8_table_converter.h"

#include <bit>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "io/ascii_run.h"
#include "io/byte_scan.h"

namespace vantelle {

Utf8Table::Utf8Table() : entries_(static_cast<uint16_t*>(std::calloc(kSize, sizeof(uint16_t)))) {
  if (!entries_) throw std::bad_alloc();
  // Rows that only overlong forms and surrogates reach never convert by the
  // table: the three-byte forms below U+0800 and of U+D800 to U+DFFF, and
  // the two-byte forms below U+0080.
  for (size_t second = 0; second < 0x40; ++second) {
    if (second < 0x20) filled_[three_byte_index(0x0, second, 0) / kRow] = true;
    if (second >= 0x20) filled_[three_byte_index(0xD, second, 0) / kRow] = true;
  }
  for (size_t lead = 0; lead < 2; ++lead) filled_[two_byte_index(lead, 0) / kRow] = true;
}

Utf8Table::~Utf8Table() {
  std::free(entries_);
}

namespace {

std::string utf8_of(uint32_t cp) {
  std::string s;
  if (cp < 0x800) {
    s += static_cast<char>(0xC0 | (cp >> 6));
  } else {
    s += static_cast<char>(0xE0 | (cp >> 12));
    s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
  }
  s += static_cast<char>(0x80 | (cp & 0x3F));
  return s;
}

uint16_t entry_of(std::string_view cp932) {
  auto b0 = static_cast<unsigned char>(cp932.empty() ? 0 : cp932[0]);
  if (cp932.size() == 1 && b0 != 0 && b0 != '&') return b0;
  if (cp932.size() == 2 && b0 >= 0x81 && cp932[1] != 0) {
    return static_cast<uint16_t>(b0 | static_cast<unsigned char>(cp932[1]) << 8);
  }
  return Utf8Table::kAsk;  // a reference, or something the table does not hold
}

}  // namespace

// The row's characters go to `slow` in one text, each followed by a line
// end, and each alone should the answer not split into one piece per
// character.
void Utf8Table::fill_row(size_t index, TextConverter& slow) {
  size_t first = index / kRow * kRow;
  uint32_t first_cp;
  if (first >= kTwoByte) {
    first_cp = static_cast<uint32_t>(first - kTwoByte);
  } else {
    first_cp = static_cast<uint32_t>((first >> 16) << 12 | ((first >> 8) & 0x3F) << 6);
  }
  std::string text, converted;
  for (uint32_t k = 0; k < kRow; ++k) text += utf8_of(first_cp + k) + '\n';
  slow.convert(text, converted);
  std::string_view rest = converted;
  size_t k = 0;
  for (; k < kRow; ++k) {
    size_t end = rest.find('\n');
    if (end == std::string_view::npos) break;
    entries_[first + k] = entry_of(rest.substr(0, end));
    rest.remove_prefix(end + 1);
  }
  if (k < kRow || !rest.empty()) {
    for (k = 0; k < kRow; ++k) {
      converted.clear();
      slow.convert(utf8_of(first_cp + k), converted);
      entries_[first + k] = entry_of(converted);
    }
  }
  filled_[index / kRow] = true;
}

Utf8TableConverter::Utf8TableConverter(std::unique_ptr<TextConverter> slow, Utf8Table& table)
    : slow_(std::move(slow)), table_(table) {}

namespace {

// The bytes at `p` as one number, the first in the low byte.
inline uint64_t load64(const unsigned char* p) {
  uint64_t word;
  std::memcpy(&word, p, 8);
  return word;
}

// Two three-byte characters, the first at the low end of `word`: zero when
// both have the shape (a lead byte 0xE0-0xEF, two continuation bytes).
inline uint64_t two_shapes(uint64_t word) {
  return (word & 0xC0C0F0C0C0F0ULL) ^ 0x8080E08080E0ULL;
}

// The bytes at `p` with the first in the high byte.
inline uint64_t load64_high_first(const unsigned char* p) {
#if defined(__GNUC__)
  return __builtin_bswap64(load64(p));
#else
  uint64_t word = 0;
  for (int k = 0; k < 8; ++k) word = word << 8 | p[k];
  return word;
#endif
}

// Writes the low two bytes of `entry` at `out`, the low byte first.
inline void store16(char* out, uint32_t entry) {
  auto bytes = static_cast<uint16_t>(entry);
  std::memcpy(out, &bytes, 2);
}

// The table index of the three-byte character whose lead byte is bits
// 16-23 of `bits` (and its continuation bytes the two bytes below).
inline size_t three_byte_index_at(uint64_t bits) {
  return static_cast<size_t>(bits & 0x0F3F3F);
}

}  // namespace

// Kana and kanji come in runs of three-byte characters that are pairs in
// CP932. Four characters at `p` (14 bytes there) are looked at at once and
// eight bytes written to `out`: two for each of the leading characters that
// are such pairs. Returns how many those are: all four inside a run, which
// the caller takes as a branch so that the next four need not wait for
// these; at the run's end, the rest of it in one step.
inline size_t Utf8TableConverter::convert_group(const uint16_t* table, const unsigned char* p,
                                                char* out) {
  if constexpr (std::endian::native != std::endian::little) return 0;
  uint64_t first = load64(p), second = load64(p + 6);
  uint64_t shapes = two_shapes(first), shapes2 = two_shapes(second);
  uint64_t high = load64_high_first(p), high2 = load64_high_first(p + 6);
  uint32_t e0 = table[three_byte_index_at(high >> 40)], e1 = table[three_byte_index_at(high >> 16)];
  uint32_t e2 = table[three_byte_index_at(high2 >> 40)],
           e3 = table[three_byte_index_at(high2 >> 16)];
  store16(out, e0);
  store16(out + 2, e1);
  store16(out + 4, e2);
  store16(out + 6, e3);
  // A single byte or kAsk is below 0x100: its difference wraps to the top bit.
  if ((shapes | shapes2) == 0 &&
      (((e0 - 0x100) | (e1 - 0x100) | (e2 - 0x100) | (e3 - 0x100)) >> 31) == 0) [[likely]] {
    return 4;
  }
  unsigned good =
      ((shapes & 0xFFFFFF) == 0 && e0 > 0xFF) | ((shapes >> 24) == 0 && e1 > 0xFF) << 1 |
      ((shapes2 & 0xFFFFFF) == 0 && e2 > 0xFF) << 2 | ((shapes2 >> 24) == 0 && e3 > 0xFF) << 3;
  return static_cast<size_t>(std::countr_one(good));
}

#ifdef VANTELLE_AVX2
namespace {

// The bytes of a 32-bit lane, the first in the low byte.
constexpr int lane(unsigned b0, unsigned b1, unsigned b2, unsigned b3) {
  return static_cast<int>(b0 | b1 << 8 | b2 << 16 | b3 << 24);
}

}  // namespace

// convert_group with a byte shuffle, which puts each character's bytes in a
// lane of their own, the lead byte highest: one comparison of the lanes
// tests the four shapes, a bit a character, and a mask makes the four table
// indexes, half the instructions of the word form; where a run ends, its
// length is one count of those bits, and the ASCII after it (a tag,
// digits) is copied behind its pairs from the same 16 bytes, so that the
// groups go on after it. Reads 16 bytes at `p` and writes up to 22 at
// `out`; returns the bytes taken and sets *wrote to the bytes written: 12
// and 8 inside a run; 16 taken when the ASCII may go on past them, 0 when
// the next character is neither.
__attribute__((target("avx2"))) inline size_t convert_group_avx2(const uint16_t* table,
                                                                 const unsigned char* p, char* out,
                                                                 size_t* wrote) {
  const __m128i order = _mm_setr_epi32(lane(2, 1, 0, 0x80), lane(5, 4, 3, 0x80),
                                       lane(8, 7, 6, 0x80), lane(11, 10, 9, 0x80));
  const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const __m128i chars = _mm_shuffle_epi8(bytes, order);
  // A bit for each character with the shape of three bytes.
  auto shaped = static_cast<unsigned>(_mm_movemask_ps(_mm_castsi128_ps(
      _mm_cmpeq_epi32(_mm_and_si128(chars, _mm_set1_epi32(0xF0C0C0)), _mm_set1_epi32(0xE08080)))));
  const __m128i index = _mm_and_si128(chars, _mm_set1_epi32(0x0F3F3F));
#if defined(__x86_64__)
  auto low = static_cast<uint64_t>(_mm_cvtsi128_si64(index));
  auto high = static_cast<uint64_t>(_mm_extract_epi64(index, 1));
  uint32_t e0 = table[static_cast<uint32_t>(low)], e1 = table[low >> 32];
  uint32_t e2 = table[static_cast<uint32_t>(high)], e3 = table[high >> 32];
#else
  uint32_t e0 = table[static_cast<uint32_t>(_mm_cvtsi128_si32(index))];
  uint32_t e1 = table[static_cast<uint32_t>(_mm_extract_epi32(index, 1))];
  uint32_t e2 = table[static_cast<uint32_t>(_mm_extract_epi32(index, 2))];
  uint32_t e3 = table[static_cast<uint32_t>(_mm_extract_epi32(index, 3))];
#endif
  store16(out, e0);
  store16(out + 2, e1);
  store16(out + 4, e2);
  store16(out + 6, e3);
  // A single byte or kAsk is below 0x100: its difference wraps to the top bit.
  if (shaped == 0xF && (((e0 - 0x100) | (e1 - 0x100) | (e2 - 0x100) | (e3 - 0x100)) >> 31) == 0)
      [[likely]] {
    *wrote = 8;
    return 12;
  }
  // Where the run ends is known from the shapes alone, which the next group
  // need not wait for; a character of that shape that is no pair is rare.
  auto run_chars = static_cast<unsigned>(std::countr_one(shaped));
  unsigned pairs = (e0 > 0xFF) | (e1 > 0xFF) << 1 | (e2 > 0xFF) << 2 | (e3 > 0xFF) << 3;
  if ((~pairs & ((1u << run_chars) - 1)) != 0) [[unlikely]] {
    run_chars = static_cast<unsigned>(std::countr_one(shaped & pairs));
  }
  auto taken = run_chars * 3;
  auto ascii = ~static_cast<unsigned>(_mm_movemask_epi8(bytes)) & 0xFFFF;
  auto run = static_cast<unsigned>(std::countr_one(ascii >> taken));
  // The ASCII moved down to follow the pairs (two bytes for every three).
  const __m128i from =
      _mm_add_epi8(_mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15),
                   _mm_set1_epi8(static_cast<char>(taken)));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out + taken / 3 * 2), _mm_shuffle_epi8(bytes, from));
  *wrote = taken / 3 * 2 + run;
  return taken + run;
}
#endif

template <bool kWide>
VANTELLE_ALWAYS_INLINE size_t Utf8TableConverter::convert_known_on(std::string_view text, char* out,
                                                                   size_t* written) {
  auto p = reinterpret_cast<const unsigned char*>(text.data());
  size_t n = text.size(), i = 0, w = 0;
  const uint16_t* table = table_.entries();
  // A group reads 16 bytes on the widest path (and writes up to 22), 14 on
  // the other.
  constexpr size_t kRead = kWide ? 22 : 14;
  size_t group_end = n >= kRead ? n - (kRead - 1) : 0;
  while (i < n) {
    if (p[i] < 0x80) {
      size_t run = copy_ascii_run(text.data() + i, n - i, out + w);
      i += run;
      w += run;
      continue;
    }
#ifdef VANTELLE_AVX2
    if constexpr (kWide) {
      while (i < group_end) {
        size_t wrote;
        size_t took = convert_group_avx2(table, p + i, out + w, &wrote);
        i += took;
        w += wrote;
        if (took == 0 || took == 16) break;
      }
    }
#endif
    while (!kWide && i < group_end) {
      size_t chars = convert_group(table, p + i, out + w);
      if (chars == 4) [[likely]] {
        i += 12;
        w += 8;
        continue;
      }
      i += 3 * chars;
      w += 2 * chars;
      break;
    }
    // The end of the run, or what broke a group, one character at a time:
    // at most four, then groups again.
    for (int k = 0; k < 4 && i < n && p[i] >= 0x80; ++k) {
      size_t length = convert_one(p + i, n - i, out + w, &w);
      if (length == 0) {
        *written = w;
        return i;
      }
      i += length;
    }
  }
  *written = w;
  return i;
}

#ifdef VANTELLE_AVX2
__attribute__((target("avx2"))) size_t Utf8TableConverter::convert_known_avx2(std::string_view text,
                                                                              char* out,
                                                                              size_t* written) {
  return convert_known_on<true>(text, out, written);
}
#endif

size_t Utf8TableConverter::convert_known(std::string_view text, char* out, size_t* written) {
#ifdef VANTELLE_AVX2
  if (g_scan_path == ScanPath::kAvx2) return convert_known_avx2(text, out, written);
#endif
  return convert_known_on<false>(text, out, written);
}

// The character at `p` (`left` bytes there) into `out`; *w grows by the
// bytes written. Returns the bytes taken, 0 when the table does not answer.
inline size_t Utf8TableConverter::convert_one(const unsigned char* p, size_t left, char* out,
                                              size_t* w) {
  // The index of the character, or none when it is not one of two or three
  // bytes; overlong forms and surrogates land on rows of kAsk.
  unsigned b0 = p[0];
  size_t index, length;
  if ((b0 & 0xF0) == 0xE0) {
    if (left < 3) return 0;
    unsigned b1 = p[1] ^ 0x80u, b2 = p[2] ^ 0x80u;
    if ((b1 | b2) >= 0x40) return 0;
    index = Utf8Table::three_byte_index(b0 & 0x0Fu, b1, b2);
    length = 3;
  } else if ((b0 & 0xE0) == 0xC0) {
    if (left < 2) return 0;
    unsigned b1 = p[1] ^ 0x80u;
    if (b1 >= 0x40) return 0;
    index = Utf8Table::two_byte_index(b0 & 0x1Fu, b1);
    length = 2;
  } else {
    return 0;
  }
  uint16_t entry = table_.entries()[index];
  if (entry == Utf8Table::kAsk) {
    if (table_.filled(index)) return 0;
    table_.fill_row(index, *slow_);
    entry = table_.entries()[index];
    if (entry == Utf8Table::kAsk) return 0;
  }
  // A branch rather than a sum: the next character need not wait for this
  // one's entry to know where it goes.
  out[0] = static_cast<char>(entry & 0xFF);
  if (entry > 0xFF) [[likely]] {
    out[1] = static_cast<char>(entry >> 8);
    *w += 2;
  } else {
    *w += 1;
  }
  return length;
}

size_t Utf8TableConverter::convert_unknown(std::string_view text, std::string& out) {
  size_t end = 1;
  while (end < text.size() && static_cast<unsigned char>(text[end]) >= 0x80) ++end;
  slow_->convert(text.substr(0, end), out);
  return end;
}

void Utf8TableConverter::convert(std::string_view text, std::string& out) {
  while (!text.empty()) {
    size_t at = out.size();
    out.resize(at + text.size());
    size_t written = 0;
    size_t took = convert_known(text, out.data() + at, &written);
    out.resize(at + written);
    text.remove_prefix(took);
    if (!text.empty()) text.remove_prefix(convert_unknown(text, out));
  }
}

std::unique_ptr<Utf8TableConverter> utf8_table_converter(std::unique_ptr<TextConverter>* slow) {
  // Looked at once per run, on the first UTF-8 file; the host's conversion
  // does not change while the tool runs.
  static const bool keeps_ascii = [&] {
    std::string ascii, converted;
    for (int c = 0; c < 0x80; ++c) ascii += static_cast<char>(c);
    (*slow)->convert(ascii, converted);
    return converted == ascii;
  }();
  if (!keeps_ascii) return nullptr;
  static auto* table = new Utf8Table;
  return std::make_unique<Utf8TableConverter>(std::move(*slow), *table);
}

}  // namespace vantelle
