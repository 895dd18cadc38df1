// No Shift-JIS log is ever taken for UTF-8 or EUC-JP: the example, the
// benchmark generator's logs of many seeds, and the shapes that come
// closest, such as short posts of a few kana and logs of half-width
// katakana only, which also read as valid UTF-8 or EUC-JP.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "encoding/decoding_file.h"
#include "encoding/encoding_detect.h"
#include "log_gen.h"
#include "support/cut_case.h"
#include "support/sjis.h"

namespace vantelle {
namespace {

using test::sjis;

// The encoding a file of `text` is read in, from its first block.
TextEncoding read_as(const std::string& text) {
  std::string_view head = std::string_view(text).substr(0, kExamineSize);
  return detect_encoding(head, head.size() == text.size(),
                         [](std::string_view s) { return guess_charset(s); });
}

TEST(ShiftJisLogs, TheExample) {
  std::string log = test::read_file(std::filesystem::path(VANTELLE_EXAMPLES) / "board.log");
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(read_as(log), TextEncoding::kCp932);
}

TEST(ShiftJisLogs, GeneratedLogsOfManySeeds) {
  for (uint64_t seed = 1; seed <= 300; ++seed) {
    bench::LogGenerator gen(seed, 50);
    std::string log;
    gen.append_preamble(log);
    size_t posts = 1 + seed % 7;
    for (size_t i = 0; i < posts; ++i) gen.append_post(seed % 2 ? 200 : 3000, log);
    gen.append_trailer(log);
    ASSERT_EQ(read_as(log), TextEncoding::kCp932) << "seed " << seed;
    // A body alone, without the ASCII of the page around it.
    std::string body;
    gen.append_body(40 + seed % 400, seed % 3 == 0, body);
    ASSERT_EQ(read_as(body), TextEncoding::kCp932) << "body of seed " << seed;
  }
}

// Every post of one or two kana, hiragana and katakana, full and half
// width.
TEST(ShiftJisLogs, ShortPostsOfAFewKana) {
  std::u32string kana;
  for (char32_t c = U'ぁ'; c <= U'ん'; ++c) kana += c;
  for (char32_t c = U'ァ'; c <= U'ヶ'; ++c) kana += c;
  for (char32_t c = U'｡'; c <= U'ﾟ'; ++c) kana += c;
  std::vector<std::string> chars;
  for (char32_t c : kana) {
    std::string utf8;
    utf8 += static_cast<char>(0xE0 | (c >> 12));
    utf8 += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    utf8 += static_cast<char>(0x80 | (c & 0x3F));
    chars.push_back(sjis(utf8));
  }
  size_t wrong = 0;
  for (const std::string& a : chars) {
    wrong += read_as(a) != TextEncoding::kCp932;
    wrong += read_as("<hr>" + a + "\r\n") != TextEncoding::kCp932;
    for (const std::string& b : chars) wrong += read_as(a + b) != TextEncoding::kCp932;
  }
  EXPECT_EQ(wrong, 0u);
}

// Logs written in half-width katakana alone, as old phones and terminals
// did: random kana with blanks, punctuation and line ends.
TEST(ShiftJisLogs, HalfWidthKatakanaOnly) {
  for (uint64_t seed = 1; seed <= 500; ++seed) {
    bench::Random rng(seed);
    std::string log = seed % 2 ? sjis("<hr><b>ﾀｲﾄﾙ</b> <b>ﾅﾏｴ</b>\r\n") : "";
    size_t length = 2 + rng.below(seed % 5 == 0 ? 4000 : 60);
    for (size_t i = 0; i < length; ++i) {
      size_t r = rng.below(20);
      if (r == 0) {
        log += "\r\n";
      } else if (r == 1) {
        log += ' ';
      } else {
        log += static_cast<char>(0xA1 + rng.below(0xDF - 0xA1 + 1));
      }
    }
    ASSERT_EQ(read_as(log), TextEncoding::kCp932) << "seed " << seed;
  }
}

// Shift-JIS whose level-2 kanji (lead bytes E0-EA) followed by half-width
// katakana read as three-byte UTF-8: one hiragana in sixteen such pairs
// keeps the text Shift-JIS.
TEST(ShiftJisLogs, KanjiThatReadAsUtf8) {
  for (uint64_t seed = 1; seed <= 300; ++seed) {
    bench::Random rng(seed);
    std::string log;
    size_t length = 1 + rng.below(400);
    for (size_t i = 0; i < length; ++i) {
      if (i % 16 == 0) log += sjis("の");
      log += static_cast<char>(0xE0 + rng.below(11));
      log += static_cast<char>(0xA0 + rng.below(0x20));
      log += static_cast<char>(0xA1 + rng.below(0x1F));
    }
    ASSERT_EQ(read_as(log), TextEncoding::kCp932) << "seed " << seed;
  }
}

}  // namespace
}  // namespace vantelle
