// Tests for the blank removal and the half-width fold of Shift-JIS names.
// Inputs are built from byte lists so no hex escape runs into a letter.
#include "writers/normalize.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>

namespace vantelle {
namespace {

std::string bytes(std::initializer_list<int> list) {
  std::string s;
  for (int b : list) s.push_back(static_cast<char>(b));
  return s;
}

std::string squeezed(std::string s) {
  squeeze_blanks(s);
  return s;
}

std::string halved(std::string s) {
  to_half_width(s);
  return s;
}

TEST(HalfWidthOfTest, MapsTableCodesAndBoundaries) {
  struct Case {
    uint16_t code;
    uint16_t want;
  };
  // clang-format off
  const Case cases[] = {
      // Katakana, including voiced kana folding to the plain byte.
      {0x8340, 0xA7}, {0x8341, 0xB1}, {0x8349, 0xB5}, {0x834A, 0xB6}, {0x834B, 0xB6},
      {0x835C, 0xBF}, {0x8361, 0xC1}, {0x8362, 0xAF}, {0x8363, 0xC2}, {0x836D, 0xC9},
      {0x836E, 0xCA}, {0x8370, 0xCA}, {0x837C, 0xCE}, {0x837E, 0xD0}, {0x837F, 0x837F},
      {0x8380, 0xD1}, {0x8383, 0xAC}, {0x8388, 0xD6}, {0x838D, 0xDB}, {0x838E, 0xDC},
      {0x8390, 0xB2}, {0x8392, 0xA6}, {0x8393, 0xDD}, {0x8394, 0xB3}, {0x8396, 0xB9},
      {0x8397, 0x8397},
      // Hiragana, on both sides of the katakana gap.
      {0x829E, 0x829E}, {0x829F, 0xA7}, {0x82A0, 0xB1}, {0x82DD, 0xD0}, {0x82DE, 0xD1},
      {0x82E2, 0xD4}, {0x82F1, 0xDD}, {0x82F2, 0x82F2},
      // ASCII.
      {0x8140, ' '}, {0x8149, '!'}, {0x815E, '/'}, {0x824F, '0'}, {0x8258, '9'},
      {0x8146, ':'}, {0x8197, '@'}, {0x8260, 'A'}, {0x8279, 'Z'}, {0x816D, '['},
      {0x818F, '\\'}, {0x8151, '_'}, {0x8165, '`'}, {0x8281, 'a'}, {0x829A, 'z'},
      {0x816F, '{'}, {0x8150, '~'},
      // Punctuation.
      {0x8142, 0xA1}, {0x8175, 0xA2}, {0x8176, 0xA3}, {0x8141, 0xA4}, {0x8145, 0xA5},
      {0x815B, 0xB0}, {0x814A, 0xDE}, {0x814B, 0xDF},
      // No single-byte form.
      {0x813F, 0x813F}, {0x815F, 0x815F}, {0x8259, 0x8259}, {0x8280, 0x8280},
      {0x829B, 0x829B}, {0x83FC, 0x83FC}, {0x8740, 0x8740}, {0x889F, 0x889F},
      {0x955C, 0x955C}, {0xE040, 0xE040}, {0xFC4B, 0xFC4B},
  };
  // clang-format on
  for (const Case& c : cases) {
    EXPECT_EQ(half_width_of(c.code), c.want) << std::hex << "code 0x" << c.code;
  }
}

TEST(HalfWidthOfTest, LeavesEveryCodeAboveKatakanaUnchanged) {
  for (uint32_t code = 0x8397; code <= 0xFCFC; ++code) {
    ASSERT_EQ(half_width_of(static_cast<uint16_t>(code)), code) << std::hex << code;
  }
}

TEST(HalfWidthOfTest, HiraganaMatchesKatakanaOfSameSound) {
  // ぁ..ん line up with ァ..ン once the katakana gap at 0x837F is skipped.
  uint16_t kata = 0x8340;
  for (uint16_t hira = 0x829F; hira <= 0x82F1; ++hira, ++kata) {
    if (kata == 0x837F) ++kata;
    EXPECT_EQ(half_width_of(hira), half_width_of(kata)) << std::hex << hira;
    EXPECT_LT(half_width_of(hira), 0x100) << std::hex << hira;
  }
  EXPECT_EQ(kata, 0x8394);  // ヴ follows ン
}

TEST(SqueezeBlanksTest, DropsBlanksTabsAndFullWidthSpaces) {
  struct Case {
    std::string in;
    std::string want;
  };
  const Case cases[] = {
      {"", ""},
      {" \t \t", ""},
      {"a b\tc ", "abc"},
      {bytes({0x81, 0x40, 0x81, 0x40}), ""},
      {bytes({'A', 0x81, 0x40, 'B'}), "AB"},
      {bytes({0x81, 0x41, 0x40}), bytes({0x81, 0x41, 0x40})},
      {bytes({0x40, 0x81}), bytes({0x40, 0x81})},
      {bytes({0x81, 0x40, 0x40}), bytes({0x40})},
      {bytes({'a', 0x00, ' ', 'b'}), bytes({'a', 0x00, 'b'})},
      {bytes({0x83, 0x5E, 0x81, 0x40, 0x83, 0x8D}), bytes({0x83, 0x5E, 0x83, 0x8D})},
      // Deliberate: a trail byte 0x81 pairs with a following 0x40.
      {bytes({0x81, 0x81, 0x40}), bytes({0x81})},
      {bytes({0x88, 0x81, 0x40, 'x'}), bytes({0x88, 'x'})},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(squeezed(c.in), c.want) << "input size " << c.in.size();
  }
}

TEST(ToHalfWidthTest, FoldsStrings) {
  struct Case {
    std::string in;
    std::string want;
  };
  const Case cases[] = {
      {"", ""},
      {"plain ASCII 123", "plain ASCII 123"},
      {bytes({0x82, 0x4F, 0x82, 0x58}), "09"},                                   // ０９
      {bytes({0x82, 0xE2, 0x82, 0xDC, 0x82, 0xBE}), bytes({0xD4, 0xCF, 0xC0})},  // やまだ
      {bytes({0x81, 0x5F, 0x81, 0x8F, 0x81, 0x51}), bytes({0x81, 0x5F, '\\', '_'})},
      // A trail byte in the ASCII range stays part of its character.
      {bytes({0x83, 0x5C, 0x95, 0x5C}), bytes({0xBF, 0x95, 0x5C})},  // ソ表
      // A trail byte in the lead range does not start a character: 亜ａ.
      {bytes({0x88, 0x9F, 0x82, 0x81}), bytes({0x88, 0x9F, 'a'})},
      {bytes({0x9F, 0x82, 0x60}), bytes({0x9F, 0x82, 0x60})},
      {bytes({0xE0, 0x40, 0xFC, 0x4B}), bytes({0xE0, 0x40, 0xFC, 0x4B})},
      // Bytes outside the lead ranges are single characters.
      {bytes({0x80, 0x82, 0x60}), bytes({0x80, 'A'})},
      {bytes({0xA0, 0x82, 0x60}), bytes({0xA0, 'A'})},
      {bytes({0xDF, 0x82, 0x60}), bytes({0xDF, 'A'})},
      {bytes({0xFD, 0x82, 0x60}), bytes({0xFD, 'A'})},
      {bytes({0x00, 0x82, 0x60, 0x00}), bytes({0x00, 'A', 0x00})},
      // A lead byte at the end is kept.
      {bytes({0x82}), bytes({0x82})},
      {bytes({'A', 0x82, 0x60, 0x82}), bytes({'A', 'A', 0x82})},
      {bytes({0x88, 0x9F, 0xE0}), bytes({0x88, 0x9F, 0xE0})},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(halved(c.in), c.want) << "input size " << c.in.size();
  }
}

TEST(NormalizeTest, SqueezeThenHalfWidthFoldsNames) {
  // Ｙａｍａｄａ　Ｔａｒｏ
  const std::string full_latin =
      bytes({0x82, 0x78, 0x82, 0x81, 0x82, 0x8D, 0x82, 0x81, 0x82, 0x84, 0x82,
             0x81, 0x81, 0x40, 0x82, 0x73, 0x82, 0x81, 0x82, 0x92, 0x82, 0x8F});
  EXPECT_EQ(halved(squeezed(full_latin)), "YamadaTaro");
  EXPECT_EQ(halved(full_latin), "Yamada Taro");

  // ヤマダ　タロウ
  const std::string katakana =
      bytes({0x83, 0x84, 0x83, 0x7D, 0x83, 0x5F, 0x81, 0x40, 0x83, 0x5E, 0x83, 0x8D, 0x83, 0x45});
  EXPECT_EQ(halved(squeezed(katakana)), bytes({0xD4, 0xCF, 0xC0, 0xC0, 0xDB, 0xB3}));

  // ﾔﾏﾀﾞﾀﾛｳ is already half width and has no blanks; with a blank, only the blank goes.
  const std::string half = bytes({0xD4, 0xCF, 0xC0, 0xDE, 0xC0, 0xDB, 0xB3});
  EXPECT_EQ(halved(half), half);
  EXPECT_EQ(squeezed(half), half);
  EXPECT_EQ(halved(squeezed(bytes({0xD4, 0xCF, 0xC0, 0xDE, ' ', 0xC0, 0xDB, 0xB3}))), half);
}

}  // namespace
}  // namespace vantelle
