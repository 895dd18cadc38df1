// Blank removal and the half-width fold for Shift-JIS text. The lookups are
// small arrays indexed by code offset, built at compile time.
#include "writers/normalize.h"

#include <array>
#include <cstddef>
#include <iterator>

#include "text/cp932.h"

namespace vantelle {

namespace {

constexpr uint16_t kKanaFirst = 0x8340;  // ァ
constexpr uint16_t kKanaLast = 0x8396;   // ヶ
constexpr uint16_t kKanaGap = 0x837F;    // not a character
constexpr uint16_t kHiraganaFirst = 0x829F;
constexpr uint16_t kHiraganaSplit = 0x82DD;  // last hiragana before the gap
constexpr uint16_t kHiraganaLast = 0x82F1;

// Half-width katakana byte for each katakana code from kKanaFirst. Voiced
// kana fold to the plain kana byte; the slot for kKanaGap is unused.
constexpr uint8_t kKana[kKanaLast - kKanaFirst + 1] = {
    0xA7, 0xB1, 0xA8, 0xB2, 0xA9, 0xB3, 0xAA, 0xB4, 0xAB, 0xB5,  // 8340 ァ-オ
    0xB6, 0xB6, 0xB7, 0xB7, 0xB8, 0xB8, 0xB9, 0xB9, 0xBA, 0xBA,  // 834A カ-ゴ
    0xBB, 0xBB, 0xBC, 0xBC, 0xBD, 0xBD, 0xBE, 0xBE, 0xBF, 0xBF,  // 8354 サ-ゾ
    0xC0, 0xC0, 0xC1, 0xC1,                                      // 835E タ-ヂ
    0xAF, 0xC2, 0xC2, 0xC3, 0xC3, 0xC4, 0xC4,                    // 8362 ッ-ド
    0xC5, 0xC6, 0xC7, 0xC8, 0xC9,                                // 8369 ナ-ノ
    0xCA, 0xCA, 0xCA, 0xCB, 0xCB, 0xCB, 0xCC, 0xCC, 0xCC,        // 836E ハ-プ
    0xCD, 0xCD, 0xCD, 0xCE, 0xCE, 0xCE,                          // 8377 ヘ-ポ
    0xCF, 0xD0, 0x00,                                            // 837D マ ミ gap
    0xD1, 0xD2, 0xD3, 0xAC, 0xD4, 0xAD, 0xD5, 0xAE, 0xD6,        // 8380 ム-ヨ
    0xD7, 0xD8, 0xD9, 0xDA, 0xDB,                                // 8389 ラ-ロ
    0xDC, 0xDC, 0xB2, 0xB4, 0xA6, 0xDD, 0xB3, 0xB6, 0xB9,        // 838E ヮ-ヶ
};

// The full-width code of each ASCII character from 0x20 to 0x7E.
constexpr uint16_t kAsciiCodes[0x7F - 0x20] = {
    0x8140, 0x8149, 0x8168, 0x8194, 0x8190, 0x8193, 0x8195, 0x8166,  // 20-27
    0x8169, 0x816A, 0x8196, 0x817B, 0x8143, 0x817C, 0x8144, 0x815E,  // 28-2F
    0x824F, 0x8250, 0x8251, 0x8252, 0x8253, 0x8254, 0x8255, 0x8256,  // 30-37
    0x8257, 0x8258, 0x8146, 0x8147, 0x8183, 0x8181, 0x8184, 0x8148,  // 38-3F
    0x8197, 0x8260, 0x8261, 0x8262, 0x8263, 0x8264, 0x8265, 0x8266,  // 40-47
    0x8267, 0x8268, 0x8269, 0x826A, 0x826B, 0x826C, 0x826D, 0x826E,  // 48-4F
    0x826F, 0x8270, 0x8271, 0x8272, 0x8273, 0x8274, 0x8275, 0x8276,  // 50-57
    0x8277, 0x8278, 0x8279, 0x816D, 0x818F, 0x816E, 0x814F, 0x8151,  // 58-5F
    0x8165, 0x8281, 0x8282, 0x8283, 0x8284, 0x8285, 0x8286, 0x8287,  // 60-67
    0x8288, 0x8289, 0x828A, 0x828B, 0x828C, 0x828D, 0x828E, 0x828F,  // 68-6F
    0x8290, 0x8291, 0x8292, 0x8293, 0x8294, 0x8295, 0x8296, 0x8297,  // 70-77
    0x8298, 0x8299, 0x829A, 0x816F, 0x8162, 0x8170, 0x8150,          // 78-7E
};

struct Pair {
  uint16_t code;
  uint8_t byte;
};

// Full-width punctuation with a half-width katakana-block form.
constexpr Pair kPunctuation[] = {
    {0x8142, 0xA1}, {0x8175, 0xA2}, {0x8176, 0xA3}, {0x8141, 0xA4},
    {0x8145, 0xA5}, {0x815B, 0xB0}, {0x814A, 0xDE}, {0x814B, 0xDF},
};

constexpr uint16_t kSymbolFirst = 0x8140;
constexpr uint16_t kSymbolLast = 0x829A;

// Byte for each code from kSymbolFirst to kSymbolLast, 0 where there is
// none: the ASCII table inverted, then the punctuation where still free.
constexpr std::array<uint8_t, kSymbolLast - kSymbolFirst + 1> make_symbols() {
  std::array<uint8_t, kSymbolLast - kSymbolFirst + 1> table{};
  for (size_t i = 0; i < std::size(kAsciiCodes); ++i) {
    table[kAsciiCodes[i] - kSymbolFirst] = static_cast<uint8_t>(0x20 + i);
  }
  for (const Pair& p : kPunctuation) {
    if (table[p.code - kSymbolFirst] == 0) table[p.code - kSymbolFirst] = p.byte;
  }
  return table;
}

constexpr std::array<uint8_t, kSymbolLast - kSymbolFirst + 1> kSymbols = make_symbols();

}  // namespace

uint16_t half_width_of(uint16_t code) {
  if (code >= kHiraganaFirst && code <= kHiraganaLast) {
    // Hiragana sit 0xA1 below the katakana of the same sound, 0xA2 past the gap.
    code = static_cast<uint16_t>(code + (code <= kHiraganaSplit ? 0xA1 : 0xA2));
  }
  if (code >= kKanaFirst && code <= kKanaLast) {
    return code == kKanaGap ? code : kKana[code - kKanaFirst];
  }
  if (code >= kSymbolFirst && code <= kSymbolLast) {
    uint8_t b = kSymbols[code - kSymbolFirst];
    if (b != 0) return b;
  }
  return code;
}

void squeeze_blanks(std::string& text) {
  // Deliberate: 0x81 0x40 is tested at every position, even where the 0x81
  // is the trail byte of another character.
  size_t out = 0;
  const size_t n = text.size();
  for (size_t i = 0; i < n; ++i) {
    const char c = text[i];
    if (c == ' ' || c == '\t') continue;
    if (static_cast<uint8_t>(c) == 0x81 && i + 1 < n && text[i + 1] == 0x40) {
      ++i;
      continue;
    }
    text[out++] = c;
  }
  text.resize(out);
}

void to_half_width(std::string& text) {
  size_t out = 0;
  size_t i = 0;
  const size_t n = text.size();
  while (i < n) {
    const uint8_t lead = static_cast<uint8_t>(text[i]);
    if (!is_sjis_lead(lead) || i + 1 == n) {
      text[out++] = text[i++];
      continue;
    }
    const uint8_t trail = static_cast<uint8_t>(text[i + 1]);
    const uint16_t r = half_width_of(static_cast<uint16_t>(lead << 8 | trail));
    if (r < 0x100) {
      text[out++] = static_cast<char>(r);
    } else {
      text[out++] = text[i];
      text[out++] = text[i + 1];
    }
    i += 2;
  }
  text.resize(out);
}

}  // namespace vantelle
