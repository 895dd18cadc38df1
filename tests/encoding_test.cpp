// Tests for reading logs in other encodings: which encoding a file is
// taken for, from the block where it first leaves ASCII, the stream that
// converts it to CP932 block by block (and keeps the Shift-JIS lines of a
// UTF-8 or EUC-JP file as they stand), ISO-2022-JP undone into EUC-JP, and
// the table that converts UTF-8.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "cutting/run_state.h"
#include "driver/command_line.h"
#include "encoding/decoding_file.h"
#include "encoding/encoding_detect.h"
#include "encoding/iso2022_jp.h"
#include "encoding/recoding_file.h"
#include "encoding/utf8_table_converter.h"
#include "log_gen.h"
#include "support/guarded.h"
#include "support/memory_host.h"
#include "support/scan_paths.h"
#include "support/sjis.h"

namespace vantelle {
namespace {

using namespace std::string_literals;
using test::sjis;

TextEncoding detect(std::string_view head, bool whole = true) {
  return detect_encoding(head, whole, [](std::string_view s) { return guess_charset(s); });
}

// The same with a detection library that always answers `guessed`.
TextEncoding detect_guessed(std::string_view head, const char* guessed) {
  return detect_encoding(head, true, [guessed](std::string_view) { return guessed; });
}

std::string repeat(const std::string& unit, size_t times) {
  std::string text;
  for (size_t i = 0; i < times; ++i) text += unit;
  return text;
}

const std::string kUtf8Post =
    "<hr><b>雪の日</b>　投稿者：<b>森野</b>\r\n<font>投稿日：12月24日(木)15時30分45秒</font><p>\r\n"
    "今日は寒いですね。\r\n";

struct DetectRow {
  const char* name;
  std::string head;
  bool whole;
  TextEncoding expected;
};

TEST(DetectEncoding, Table) {
  const DetectRow rows[] = {
      {"Utf8WithBom", "\xEF\xBB\xBF<hr>abc\r\n", true, TextEncoding::kUtf8},
      {"Utf8WithoutBom", kUtf8Post, true, TextEncoding::kUtf8},
      {"Utf8WithOneBrokenByteLate", repeat(kUtf8Post, 8) + "\xFF" + kUtf8Post, true,
       TextEncoding::kUtf8},
      // A broken byte first, then just enough wide characters to outweigh
      // it, or one too few: the survey may not give up before the end.
      {"Utf8OutweighsABrokenFirstByte", "\xFF" + repeat("語", 32), true, TextEncoding::kUtf8},
      {"Utf8OneWideCharacterShort", "\xFF" + repeat("語", 31), true, TextEncoding::kCp932},
      // The block ends inside a character, the file goes on.
      {"Utf8CutAtTheBlockEnd", kUtf8Post + "\xE9\x9B", false, TextEncoding::kUtf8},
      {"PureAscii", "<hr><b>snow</b> by <b>mori</b>\r\nhello\r\n", true, TextEncoding::kCp932},
      {"Empty", "", true, TextEncoding::kCp932},
      {"Binary",
       [] {
         std::string bytes;
         for (int i = 0; i < 1024; ++i) bytes += static_cast<char>((i * 37) & 0xFF);
         return bytes;
       }(),
       true, TextEncoding::kCp932},
      {"ShiftJisPost", sjis(kUtf8Post), true, TextEncoding::kCp932},
      {"ShiftJisFewKana", sjis("<hr>あい\r\n"), true, TextEncoding::kCp932},
      {"ShiftJisOneKanji", sjis("雪"), true, TextEncoding::kCp932},
      // ﾅｱﾃｱﾃｽ: valid two-byte UTF-8 (5 B1 C3 B1 C3 BD), the classic trap.
      {"HalfWidthKatakanaValidAsUtf8", sjis("ﾅｱﾃｱﾃｽ\r\nﾅｱﾃｱ"), true, TextEncoding::kCp932},
      // Half-width katakana in pairs are also valid EUC-JP.
      {"HalfWidthKatakanaValidAsEucJp", sjis("<hr><b>ｱｲｳｴｵｶｷｸｹｺ</b>\r\nｻｼｽｾｿﾀﾁﾂﾃﾄ\r\n"), true,
       TextEncoding::kCp932},
      {"ShiftJisLoneLeadByteAtTheEnd", sjis("雪の日") + "\x83", true, TextEncoding::kCp932},
      // Two-byte characters alone are no evidence of UTF-8.
      {"Utf8LatinOnly", "caf\xC3\xA9 cr\xC3\xA8me", true, TextEncoding::kCp932},
      {"Utf8BrokenOften", repeat("\xE9\x9B\xAA\xFF", 8), true, TextEncoding::kCp932},
      {"Utf16LeBom", "\xFF\xFE<\0h\0r\0>\0", true, TextEncoding::kUtf16Le},
      {"Utf16BeBom", "\xFE\xFF\0<\0h\0r\0>", true, TextEncoding::kUtf16Be},
      {"Iso2022Jp", "<hr>\x1B$B$3$s\x1B(B\r\n", true, TextEncoding::kIso2022Jp},
      {"Iso2022JpKatakana", "\x1B(I12\x1B(B\r\n", true, TextEncoding::kIso2022Jp},
      {"EscapesOfATerminal", "\x1B[31mred\x1B[0m\r\n", true, TextEncoding::kCp932},
  };
  for (const DetectRow& row : rows) {
    EXPECT_EQ(detect(row.head, row.whole), row.expected) << row.name;
  }
}

// こんにちは、雪です in EUC-JP.
const std::string kEucPost =
    "<hr><b>\xA4\xB3\xA4\xF3\xA4\xCB\xA4\xC1\xA4\xCF</b>\r\n\xA1\xA2\xC0\xE3\xA4\xC7\xA4\xB9\r\n";

// 投稿者 and 投稿日 in EUC-JP, あ, and a byte that breaks EUC-JP.
const std::string kEucPostedBy = "\xC5\xEA\xB9\xC6\xBC\xD4";
const std::string kEucPostedOn = "\xC5\xEA\xB9\xC6\xC6\xFC";
const std::string kEucA = "\xA4\xA2";

// EUC-JP is read when its pairs break at most once in 32, and the header
// words or the library tell it; without the library's word, the header
// words must stand on the characters' boundaries.
TEST(DetectEncoding, EucJpByTheHeaderWordsOrTheLibrary) {
  struct Row {
    const char* name;
    std::string head;
    const char* guessed;
    TextEncoding expected;
  };
  const std::string posted = "<hr><b>a</b> " + kEucPostedBy + "<b>b</b>\r\n";
  const Row rows[] = {
      {"PostedBy", posted, "WINDOWS-1252", TextEncoding::kEucJp},
      {"PostedOn", "<font>" + kEucPostedOn + "01/01</font>", "", TextEncoding::kEucJp},
      // 32 pairs with one broken byte, and 31.
      {"OneBrokenIn32", posted + repeat(kEucA, 29) + "\xFF", "", TextEncoding::kEucJp},
      {"OneBrokenIn31", posted + repeat(kEucA, 28) + "\xFF", "", TextEncoding::kCp932},
      {"CutOffAtTheFilesEnd", posted + repeat(kEucA, 29) + "\xA4", "", TextEncoding::kEucJp},
      // The words' bytes read from the middle of characters.
      {"WordsOffTheBoundary", "\xA4" + kEucPostedBy + "\xA4", "", TextEncoding::kCp932},
      {"ByTheLibrary", "<b>" + repeat(kEucA, 3) + "</b>", "EUC-JP", TextEncoding::kEucJp},
      {"NotByTheLibrary", "<b>" + repeat(kEucA, 3) + "</b>", "WINDOWS-1252", TextEncoding::kCp932},
      {"ByTheLibraryBrokenTwiceIn32", repeat(kEucA, 32) + "\xFF\xFF", "EUC-JP",
       TextEncoding::kCp932},
      // The same words in Shift-JIS.
      {"ShiftJisPostedBy", sjis("<hr><b>a</b> 投稿者<b>b</b>\r\n"), "EUC-JP", TextEncoding::kCp932},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(detect_guessed(row.head, row.guessed), row.expected) << row.name;
  }
  // A UTF-16 byte order mark counts only at the start of the file.
  EXPECT_EQ(detect_encoding(
                "\xFF\xFE<\0", true, [](std::string_view) { return ""; }, false),
            TextEncoding::kCp932);
}

TEST(DetectEncoding, EucJpByTheLibrary) {
  if (guess_charset(kEucPost).empty()) GTEST_SKIP() << "the host has no charset detection";
  EXPECT_EQ(detect(kEucPost), TextEncoding::kEucJp);
  // A byte that breaks EUC-JP keeps the file Shift-JIS, whatever the
  // library says.
  EXPECT_EQ(detect(kEucPost + "\x81\x40"), TextEncoding::kCp932);
}

// Hands out at most `chunk` bytes per read, then `end` (the end of the file
// or a read error).
class ChunkFile : public ReadFile {
 public:
  ChunkFile(std::string data, size_t chunk, ReadStatus end = ReadStatus::kEnd)
      : data_(std::move(data)), chunk_(chunk), end_(end) {}
  ReadStatus read(char* buf, size_t size, size_t* got) override {
    *got = 0;
    if (pos_ >= data_.size()) return end_;
    *got = std::min({size, chunk_, data_.size() - pos_});
    std::copy_n(data_.data() + pos_, *got, buf);
    pos_ += *got;
    return ReadStatus::kData;
  }

 private:
  std::string data_;
  size_t chunk_;
  ReadStatus end_;
  size_t pos_ = 0;
};

struct Decoded {
  TextEncoding encoding = TextEncoding::kCp932;
  std::string text;
  ReadStatus end = ReadStatus::kData;
};

// Reads the whole file through the decoding stream, `size` bytes a read.
Decoded decode(std::unique_ptr<ReadFile> file, size_t size = 256 * 1024) {
  Decoded d;
  std::unique_ptr<ReadFile> in = decoding_file(std::move(file), &d.encoding);
  std::vector<char> buf(size);
  for (;;) {
    size_t got = 0;
    d.end = in->read(buf.data(), buf.size(), &got);
    if (d.end != ReadStatus::kData) break;
    EXPECT_GT(got, 0u);
    d.text.append(buf.data(), got);
  }
  return d;
}

Decoded decode(const std::string& data, size_t chunk = 1 << 30) {
  return decode(std::make_unique<ChunkFile>(data, chunk));
}

// One of each length of UTF-8 character, with CP932 forms or without:
// あ (3 bytes), 😀 (4, none), é (2, none), ｱ (3, half-width), 𠮷 (4, none).
const std::string kUtf8Unit = "あ😀é\r\nｱ𠮷x";
const std::string kCp932Unit = sjis("あ") + "&#128512;&#233;\r\n" + sjis("ｱ") + "&#134071;x";

TEST(DecodingFile, EverySplitPointOfAUtf8Character) {
  // The examined block ends at each byte of the unit in turn, and the reads
  // after it split the text at every byte, or at every few bytes.
  size_t units = kExamineSize / kUtf8Unit.size() + 4;
  for (size_t shift = 0; shift < kUtf8Unit.size(); ++shift) {
    std::string data = std::string(shift, '-') + repeat(kUtf8Unit, units);
    std::string expected = std::string(shift, '-') + repeat(kCp932Unit, units);
    for (size_t chunk : {1, 5}) {
      Decoded d = decode(data, chunk);
      EXPECT_EQ(d.encoding, TextEncoding::kUtf8);
      EXPECT_TRUE(d.text == expected) << "shift " << shift << ", chunk " << chunk;
      EXPECT_EQ(d.end, ReadStatus::kEnd);
    }
  }
}

// こんにちは, 丂 (JIS X 0212, no CP932 form), ｱ (half-width), Æ (JIS X
// 0212, none).
const std::string kEucUnit = kEucPost + "\x8F\xB0\xA1\x8E\xB1\x8F\xA9\xA1-";

TEST(DecodingFile, EverySplitPointOfAnEucJpCharacter) {
  if (guess_charset(kEucPost).empty()) GTEST_SKIP() << "the host has no charset detection";
  std::string expected_unit =
      sjis("<hr><b>こんにちは</b>\r\n、雪です\r\n") + "&#19970;" + sjis("ｱ") + "&#198;-";
  size_t units = kExamineSize / kEucUnit.size() + 4;
  for (size_t shift = 0; shift < 3; ++shift) {
    std::string data = std::string(shift, '-') + repeat(kEucUnit, units);
    std::string expected = std::string(shift, '-') + repeat(expected_unit, units);
    for (size_t chunk : {1, 2, 7}) {
      Decoded d = decode(data, chunk);
      EXPECT_EQ(d.encoding, TextEncoding::kEucJp);
      EXPECT_TRUE(d.text == expected) << "shift " << shift << ", chunk " << chunk;
    }
  }
}

TEST(DecodingFile, BytesThatDoNotDecodeAreKept) {
  struct Row {
    const char* name;
    std::string utf8;
    std::string cp932;
  };
  const std::string post = repeat(kUtf8Post, 4);
  const Row rows[] = {
      {"ByteFF",
       post + "a\xFF"
              "b",
       sjis(post) + "a\xFF"
                    "b"},
      {"LoneLeadByte",
       post + "\xE9"
              "b",
       sjis(post) + "\xE9"
                    "b"},
      {"LoneContinuationByte", post + "\x80", sjis(post) + "\x80"},
      {"Surrogate", post + "\xED\xA0\x80", sjis(post) + "\xED\xA0\x80"},
      {"CutOffByTheEndOfTheFile", post + "\xE9\x9B", sjis(post) + "\xE9\x9B"},
      {"BomDropped", "\xEF\xBB\xBF" + post, sjis(post)},
  };
  for (const Row& row : rows) {
    Decoded d = decode(row.utf8);
    EXPECT_EQ(d.encoding, TextEncoding::kUtf8) << row.name;
    EXPECT_TRUE(d.text == row.cp932) << row.name;
  }
}

TEST(DecodingFile, ShiftJisPassesThroughUnchanged) {
  std::string data;
  for (size_t i = 0; data.size() < 2 * kExamineSize + 17; ++i) {
    data += sjis("<hr>雪の日ｱｲｳ") + static_cast<char>(i & 0xFF);
  }
  for (size_t size : {size_t{1000}, kExamineSize}) {
    Decoded d = decode(std::make_unique<ChunkFile>(data, 1 << 30), size);
    EXPECT_EQ(d.encoding, TextEncoding::kCp932);
    EXPECT_TRUE(d.text == data);
  }
}

TEST(DecodingFile, ShiftJisReadInPlaceStaysInPlaceAndOthersConvert) {
  std::string data;
  for (size_t i = 0; data.size() < 2 * kExamineSize + 17; ++i) {
    data += sjis("<hr>雪の日ｱｲｳ") + static_cast<char>(i & 0xFF);
  }
  for (size_t run : {size_t{1000}, size_t{1} << 30}) {
    MemoryHost host;
    host.in_place_run = run;
    host.files["sjis.log"] = data;
    host.files["utf8.log"] = repeat(kUtf8Unit, 20000);
    TextEncoding encoding;
    std::unique_ptr<ReadFile> in = open_decoding(host, "sjis.log", &encoding);
    ASSERT_TRUE(in->in_place());
    // The runs follow each other in memory: one block, the file's bytes.
    const char* first = nullptr;
    size_t total = 0;
    const char* run_data = nullptr;
    size_t got = 0;
    while (in->read_in_place(4096, &run_data, &got) == ReadStatus::kData) {
      if (!first) first = run_data;
      ASSERT_EQ(run_data, first + total);
      total += got;
    }
    EXPECT_TRUE(std::string_view(first, total) == data) << "run " << run;

    Decoded d = decode(host.open_read("utf8.log"));
    EXPECT_EQ(d.encoding, TextEncoding::kUtf8);
    EXPECT_TRUE(d.text == repeat(kCp932Unit, 20000)) << "run " << run;
  }
}

// Reads `data` through the decoding stream in every way a host hands it
// out: in chunks of one byte and a few, and in place in small runs and
// whole. Expects `encoding` and `expected` each time.
void expect_decoded(const std::string& data, TextEncoding encoding, const std::string& expected) {
  for (size_t chunk : {size_t{1}, size_t{7}, size_t{1} << 30}) {
    Decoded d = decode(data, chunk);
    EXPECT_EQ(d.encoding, encoding) << "chunk " << chunk;
    EXPECT_TRUE(d.text == expected) << "chunk " << chunk;
  }
  for (size_t run : {size_t{1000}, size_t{1} << 30}) {
    MemoryHost host;
    host.in_place_run = run;
    host.files["a"] = data;
    Decoded d = decode(host.open_read("a"), 4096);
    EXPECT_EQ(d.encoding, encoding) << "run " << run;
    EXPECT_TRUE(d.text == expected) << "run " << run;
  }
}

// A line of a UTF-8 or EUC-JP file that holds more broken bytes than
// characters of more than one byte is Shift-JIS that came into the file:
// it is handed out as it stands, the other lines are converted.
TEST(DecodingFile, ShiftJisLinesOfAUtf8FileStandAsTheyAre) {
  // 森野みどり in Shift-JIS holds two pairs that are valid UTF-8 too.
  const std::string moriya = sjis("森野みどり");
  struct Row {
    const char* name;
    std::string line;
    std::string cp932;
  };
  const Row rows[] = {
      {"ShiftJis", moriya + "\r\n", moriya + "\r\n"},
      {"ShiftJisEndingInLf", sjis("<hr>雪") + "\n", sjis("<hr>雪") + "\n"},
      // As many broken bytes as characters: converted, the bytes kept.
      {"AsManyBrokenAsGood", "\xFF\xC3\xA9\r", "\xFF&#233;\r"},
      {"OneMoreBroken", "\xFF\xFF\xC3\xA9\r", "\xFF\xFF\xC3\xA9\r"},
      {"Utf8WithAStrayByte", "雪の\x81日\r\n", sjis("雪の") + "\x81" + sjis("日") + "\r\n"},
  };
  // Enough UTF-8 around them for the file to be read as UTF-8.
  const std::string utf8 = repeat(kUtf8Post, 40);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    expect_decoded(utf8 + row.line + utf8, TextEncoding::kUtf8,
                   sjis(utf8) + row.cp932 + sjis(utf8));
  }
  expect_decoded(utf8 + moriya, TextEncoding::kUtf8, sjis(utf8) + moriya);
  // A board that switched encodings, its old posts after its new ones.
  std::string old = sjis(repeat(kUtf8Post, 3));
  expect_decoded(repeat(kUtf8Post, 1000) + old, TextEncoding::kUtf8,
                 sjis(repeat(kUtf8Post, 1000)) + old);
}

TEST(DecodingFile, ShiftJisLinesOfAnEucJpFileStandAsTheyAre) {
  if (!open_text_converter(TextEncoding::kEucJp, TextEncoding::kCp932)) GTEST_SKIP();
  // 投稿者 ... あ in EUC-JP, then a Shift-JIS line, then EUC-JP again:
  // enough pairs for the broken bytes of the Shift-JIS line.
  const std::string euc = "<hr>" + kEucPostedBy + "<b>" + repeat(kEucA, 200) + "</b>\r\n";
  const std::string cp932 = sjis("<hr>投稿者<b>" + repeat("あ", 200) + "</b>\r\n");
  // ﾐﾄﾞ and ﾘ form EUC-JP pairs too.
  const std::string midori = sjis("<b>ﾐﾄﾞﾘです</b>") + "\r\n";
  expect_decoded(euc + midori + euc, TextEncoding::kEucJp, cp932 + midori + cp932);
  // One Shift-JIS word among EUC-JP text: the line is converted, the bytes
  // that break EUC-JP kept.
  expect_decoded(euc + kEucA + sjis("森") + kEucA + "\r\n", TextEncoding::kEucJp,
                 cp932 + sjis("あ森あ") + "\r\n");
}

// A byte order mark at the start of any line is dropped (logs joined with
// cat); within a line it is a character like any other.
TEST(DecodingFile, ByteOrderMarksAtTheStartOfALineAreDropped) {
  const std::string bom = "\xEF\xBB\xBF";
  const std::string post = repeat(kUtf8Post, 2);
  expect_decoded(bom + post + bom + "<hr>a\r\n" + bom + "<hr>b\n" + bom + "<hr>c\rx" + bom + "y",
                 TextEncoding::kUtf8, sjis(post) + "<hr>a\r\n<hr>b\n<hr>c\rx&#65279;y");
}

// A file whose first bytes are ASCII alone is decided where it leaves
// ASCII: past a line of 300 KiB, or at an escape sequence that begins
// right before the end of the first block.
TEST(DecodingFile, DecidedWhereTheBytesLeaveAscii) {
  const std::string script = "<script>" + std::string(300 * 1024, 'x') + "</script>\r\n";
  expect_decoded(script + kUtf8Post, TextEncoding::kUtf8, script + sjis(kUtf8Post));
  const std::string ascii(kExamineSize - 2, 'a');
  expect_decoded(ascii + "\x1B$B$3$s\x1B(B", TextEncoding::kIso2022Jp, ascii + sjis("こん"));
  // ASCII alone to the end: read as it stands.
  expect_decoded(script, TextEncoding::kCp932, script);
}

// A line longer than a block is looked at a piece at a time, cut between
// characters: a line of kanji converts whole, and the short Shift-JIS line
// after it stands; a long Shift-JIS line stands.
TEST(DecodingFile, LinesLongerThanABlock) {
  const std::string news = repeat(kUtf8Post, 3000);
  const std::string kanji = repeat("雪", 100000);
  const std::string moriya = sjis("森野みどり") + "\r\n";
  expect_decoded(news + kanji + "\r\n" + moriya + kUtf8Post, TextEncoding::kUtf8,
                 sjis(news + kanji + "\r\n") + moriya + sjis(kUtf8Post));
  const std::string old = sjis(repeat("森野", 100000));
  expect_decoded(news + old + "\r\n", TextEncoding::kUtf8, sjis(news) + old + "\r\n");
}

// UTF-16 with its byte order mark, in either order: every split point of a
// character, a pair of surrogates, the mark of a second file after a line
// end.
TEST(DecodingFile, Utf16InEitherByteOrder) {
  if (!open_text_converter(TextEncoding::kUtf16Le, TextEncoding::kUtf8)) GTEST_SKIP();
  auto utf16 = [](std::u16string_view text, bool big) {
    std::string bytes;
    for (char16_t c : text) {
      char hi = static_cast<char>(c >> 8), lo = static_cast<char>(c & 0xFF);
      bytes += big ? std::string{hi, lo} : std::string{lo, hi};
    }
    return bytes;
  };
  const std::u16string unit = u"<hr>雪の日😀ｱ\r\n\uFEFF<hr>x\r\n";
  const std::string cp932 = sjis("<hr>雪の日") + "&#128512;" + sjis("ｱ") + "\r\n<hr>x\r\n";
  for (bool big : {false, true}) {
    SCOPED_TRACE(big ? "big-endian" : "little-endian");
    // Past the first block, so that the reads after it split the text.
    std::u16string text = u"\uFEFF";
    for (int i = 0; i < 7000; ++i) text += unit;
    expect_decoded(utf16(text, big), big ? TextEncoding::kUtf16Be : TextEncoding::kUtf16Le,
                   repeat(cp932, 7000));
  }
}

// ISO-2022-JP into EUC-JP, split at every byte: each set its escape
// sequence takes up, shift out and in, and what is no character of the set
// in force kept as it is.
TEST(Iso2022JpToEucJp, EverySetAndEverySplitPoint) {
  const std::string jis =
      "a\x1B$B$3$s\x1B(Bb"  // こん, JIS X 0208
      "\x1B(I12\x1B(J~"     // ｱｲ, JIS X 0201 katakana, then Roman
      "\x1B$(D0!\x1B(B"     // 丂, JIS X 0212
      "\x0E"
      "12\x0F"                // ｱｲ between shift out and in
      "\x1B&@\x1B$B$3\r\n$s"  // the 1990 revision; a line end in the set
      "\x1B$B$\r\x1B(B"       // a lone byte before a control
      "\x1B[0m";              // an escape of a terminal
  const std::string euc =
      "a\xA4\xB3\xA4\xF3"
      "b\x8E\xB1\x8E\xB2~\x8F\xB0\xA1\x8E\xB1\x8E\xB2\xA4\xB3\r\n\xA4\xF3"
      "$\r\x1B[0m";
  for (size_t split = 0; split <= jis.size(); ++split) {
    for (size_t second = split; second <= jis.size(); ++second) {
      Iso2022JpToEucJp step;
      std::string out;
      step.feed(std::string_view(jis).substr(0, split), out);
      step.feed(std::string_view(jis).substr(split, second - split), out);
      step.feed(std::string_view(jis).substr(second), out);
      step.finish(out);
      ASSERT_EQ(out, euc) << "split " << split << ", " << second;
    }
  }
  // What waits at the end goes out as it is.
  Iso2022JpToEucJp step;
  std::string out;
  step.feed("\x1B$B$", out);
  step.finish(out);
  EXPECT_EQ(out, "$");
}

// A file read in place, in runs of `run` bytes, that spoils the bytes it is
// told it may drop (a reader that looks at them again shows in what it
// reads) and keeps how far that went.
class SpoilingInPlaceFile : public ReadFile {
 public:
  SpoilingInPlaceFile(std::string data, size_t run, size_t* released)
      : data_(std::move(data)), run_(run), released_(released) {}
  ReadStatus read(char*, size_t, size_t* got) override {
    *got = 0;
    return ReadStatus::kError;  // a file read in place is never copied
  }
  bool in_place() const override { return true; }
  ReadStatus read_in_place(size_t size, const char** data, size_t* got) override {
    *got = std::min({size, run_, data_.size() - pos_});
    if (*got == 0) return ReadStatus::kEnd;
    *data = data_.data() + pos_;
    pos_ += *got;
    return ReadStatus::kData;
  }
  void release_before(size_t offset) override {
    for (; *released_ < std::min(offset, data_.size()); ++*released_) data_[*released_] = '\xEE';
  }

 private:
  std::string data_;
  size_t run_;
  size_t* released_;
  size_t pos_ = 0;
};

TEST(DecodingFile, Utf8ReadInPlaceConvertsAsTheHostAndDropsWhatIsBehind) {
  // Kana and kanji, a half-width character, characters the host answers
  // (no CP932 form, beyond the plane), broken bytes, a BOM in front.
  const std::string unit = kUtf8Post + "ｱｲ日本語の文章😀é\xFF\xE9x" + kUtf8Unit;
  auto host = open_text_converter(TextEncoding::kUtf8, TextEncoding::kCp932);
  ASSERT_TRUE(host);
  // Reads too small for a character go by the host; the long text is read
  // past the point where the bytes behind are dropped.
  struct Row {
    std::string unit;
    size_t bytes;
    std::vector<size_t> sizes;
  };
  const Row rows[] = {
      {unit, kExamineSize + 5000, {1, 3, 7, 100}},
      {repeat(kUtf8Post, 20) + unit, 2 * 1024 * 1024 + 300000, {4096, kExamineSize}}};
  for (const Row& row : rows) {
    const std::string text = repeat(row.unit, row.bytes / row.unit.size());
    std::string expected;
    host->convert(text, expected);
    for (size_t run : {size_t{1000}, size_t{1} << 30}) {
      for (size_t size : row.sizes) {
        size_t released = 0;
        Decoded d = decode(
            std::make_unique<SpoilingInPlaceFile>("\xEF\xBB\xBF" + text, run, &released), size);
        EXPECT_EQ(d.encoding, TextEncoding::kUtf8);
        EXPECT_TRUE(d.text == expected) << "run " << run << ", size " << size;
        EXPECT_EQ(d.end, ReadStatus::kEnd);
        if (row.bytes > 2 * 1024 * 1024) {
          EXPECT_GE(released, 1024u * 1024) << "run " << run;
        }
      }
    }
  }
}

TEST(DecodingFile, ReadErrorComesAfterTheTextReadBeforeIt) {
  std::string post = repeat(kUtf8Post, 2);
  // Within the examined block, and after it.
  for (size_t total : {post.size(), kExamineSize + post.size()}) {
    std::string data = repeat(post, total / post.size() + 1);
    Decoded d = decode(std::make_unique<ChunkFile>(data, 4096, ReadStatus::kError));
    EXPECT_EQ(d.encoding, TextEncoding::kUtf8);
    EXPECT_TRUE(d.text == sjis(data));
    EXPECT_EQ(d.end, ReadStatus::kError);
  }
  std::string sjis_data = sjis(post);
  Decoded d = decode(std::make_unique<ChunkFile>(sjis_data, 4096, ReadStatus::kError));
  EXPECT_TRUE(d.text == sjis_data);
  EXPECT_EQ(d.end, ReadStatus::kError);
}

// A generated log and its UTF-8 form, with posts long enough that lines
// cross the reader's blocks and the bytes behind it are dropped on the way:
// read as a stream or in place, in small runs or whole, the UTF-8 form cuts
// into the same files as the Shift-JIS one.
TEST(Utf8Logs, CutIntoTheFilesOfTheirShiftJisTwins) {
  bench::LogGenerator gen(11, 6);
  std::string log;
  gen.append_preamble(log);
  for (int i = 0; i < 6; ++i) gen.append_post(400000, log);
  gen.append_trailer(log);
  auto to_utf8 = open_text_converter(TextEncoding::kCp932, TextEncoding::kUtf8);
  ASSERT_TRUE(to_utf8);
  std::string utf8;
  to_utf8->convert(log, utf8);
  auto cut = [](const std::string& text, size_t in_place_run) {
    MemoryHost host;
    host.in_place_run = in_place_run;
    host.files["a.log"] = text;
    RunState st(host);
    run_vantelle(st, {"vantelle", "a.log"});
    host.files.erase("a.log");
    return host.files;
  };
  const auto twin = cut(log, 0);
  ASSERT_EQ(twin.size(), 6u + 2);  // the posts, LST.TXT and JUNK.TXT
  ASSERT_EQ(twin.count("JUNK.TXT"), 1u);
  for (size_t run : {size_t{0}, size_t{4093}, size_t{1} << 30}) {
    EXPECT_TRUE(cut(utf8, run) == twin) << "run " << run;
  }
}

// Keeps what is written to it.
class StringFile : public WriteFile {
 public:
  explicit StringFile(std::string* text) : text_(text) {}
  bool write(const char* data, size_t size) override {
    text_->append(data, size);
    ++*writes;
    return true;
  }
  bool close() override { return true; }
  std::string identity() const override { return "id"; }
  int* writes = nullptr;

 private:
  std::string* text_;
};

TEST(Utf8File, ConvertsWritesSplitAtAnyByte) {
  // あ, ｱ (half-width), ①, 髙 (NEC and IBM extensions), ASCII.
  const std::string cp932 = sjis("あｱ①髙 x\r\n");
  const std::string utf8 = "あｱ①髙 x\r\n";
  for (size_t split = 0; split <= cp932.size(); ++split) {
    std::string written;
    int writes = 0;
    auto inner = std::make_unique<StringFile>(&written);
    inner->writes = &writes;
    std::unique_ptr<WriteFile> file = utf8_file(std::move(inner));
    EXPECT_EQ(file->identity(), "id");
    EXPECT_TRUE(file->write(cp932.data(), split));
    EXPECT_TRUE(file->write(cp932.data() + split, cp932.size() - split));
    EXPECT_TRUE(file->close());
    EXPECT_EQ(written, utf8) << "split " << split;
  }
}

TEST(Utf8File, BytesThatDoNotConvertAreKept) {
  std::string written;
  int writes = 0;
  auto inner = std::make_unique<StringFile>(&written);
  inner->writes = &writes;
  std::unique_ptr<WriteFile> file = utf8_file(std::move(inner));
  // An undefined byte, a lead byte before a line end, and a lead byte that
  // ends the file.
  std::string text = sjis("あ") + "\xFD" + sjis("い") + "\x83\r\n" + "\x83";
  EXPECT_TRUE(file->write(text.data(), text.size()));
  // A line that ends in a line end goes out in the same write.
  EXPECT_EQ(writes, 1);
  EXPECT_TRUE(file->close());
  EXPECT_EQ(written, "あ\xFDい\x83\r\n\x83");
}

// UTF-8 finds the cut from the end; it must agree with a walk from the start
// over every short string of bytes of each kind.
TEST(CharBoundaries, Utf8CutFromTheEndAsFromTheStart) {
  const unsigned char kinds[] = {0x41, 0x80, 0x9F, 0xA0, 0xBF, 0xC2, 0xDF, 0xE0,
                                 0xE3, 0xED, 0xEF, 0xF0, 0xF4, 0xF5, 0xFF};
  auto walked = [](std::string_view text) {
    size_t i = 0;
    while (i < text.size()) {
      size_t n = std::max<size_t>(1, char_length(TextEncoding::kUtf8, text.substr(i)));
      if (n > text.size() - i) return i;
      i += n;
    }
    return i;
  };
  for (size_t length = 1; length <= 4; ++length) {
    size_t count = 1;
    for (size_t k = 0; k < length; ++k) count *= std::size(kinds);
    for (size_t code = 0; code < count; ++code) {
      std::string text = "ab";
      for (size_t k = 0, c = code; k < length; ++k, c /= std::size(kinds)) {
        text += static_cast<char>(kinds[c % std::size(kinds)]);
      }
      ASSERT_EQ(whole_chars_size(TextEncoding::kUtf8, text), walked(text)) << code;
    }
  }
}

TEST(CharBoundaries, WholeCharsSize) {
  EXPECT_EQ(whole_chars_size(TextEncoding::kUtf8, "a\xE3\x81"), 1u);
  EXPECT_EQ(whole_chars_size(TextEncoding::kUtf8, "a\xF0\x9F\x98"), 1u);
  EXPECT_EQ(whole_chars_size(TextEncoding::kUtf8, "a\xE3\x81\x82"), 4u);
  EXPECT_EQ(whole_chars_size(TextEncoding::kUtf8, "a\xFF"), 2u);
  EXPECT_EQ(whole_chars_size(TextEncoding::kEucJp, "\xA4\xA2\xA4"), 2u);
  EXPECT_EQ(whole_chars_size(TextEncoding::kEucJp, "\x8F\xB0"), 0u);
  EXPECT_EQ(whole_chars_size(TextEncoding::kCp932, "\x82\xA0\x82"), 2u);
  EXPECT_EQ(whole_chars_size(TextEncoding::kCp932, "\xB1\x82\xA0"), 3u);
}

// The host's converter from UTF-8, and the table converter over another
// of them, to hold the two to each other.
struct HostAndTable {
  std::unique_ptr<TextConverter> host;
  std::unique_ptr<Utf8TableConverter> table;
};

HostAndTable host_and_table() {
  std::unique_ptr<TextConverter> slow =
      open_text_converter(TextEncoding::kUtf8, TextEncoding::kCp932);
  HostAndTable both{open_text_converter(TextEncoding::kUtf8, TextEncoding::kCp932), nullptr};
  both.table = utf8_table_converter(&slow);
  return both;
}

// The table converter against the host's own: every character of the plane,
// in text and alone, and bytes of every kind, broken sequences among them,
// on every path of the copy of ASCII.
TEST(Utf8TableConverter, ConvertsAsTheHostsConverterDoes) {
  HostAndTable converters = host_and_table();
  const std::unique_ptr<TextConverter>& slow = converters.host;
  const std::unique_ptr<Utf8TableConverter>& fast = converters.table;
  ASSERT_TRUE(slow && fast);
  auto both = [&](const std::string& text) {
    std::string a = "x", b = "x";
    slow->convert(text, a);
    fast->convert(text, b);
    return std::make_pair(a, b);
  };
  std::string all;
  for (uint32_t cp = 0x80; cp < 0x10000; ++cp) {
    if (cp >= 0xD800 && cp < 0xE000) continue;
    std::string c;
    if (cp < 0x800) {
      c = {static_cast<char>(0xC0 | (cp >> 6)), static_cast<char>(0x80 | (cp & 0x3F))};
    } else {
      c = {static_cast<char>(0xE0 | (cp >> 12)), static_cast<char>(0x80 | ((cp >> 6) & 0x3F)),
           static_cast<char>(0x80 | (cp & 0x3F))};
    }
    all += c;
    if (cp % 7 == 0) all += "a";
    auto [a, b] = both(c);
    ASSERT_EQ(a, b) << "U+" << std::hex << cp;
  }
  auto [a, b] = both(all);
  EXPECT_TRUE(a == b);
  // Broken and cut-off sequences, surrogates, overlong forms, characters
  // beyond the plane, between ASCII and Japanese text, short and long runs.
  const std::string pieces[] = {"\xE9",
                                "\xE9\x9B",
                                "\x80",
                                "\xC0\xAF",
                                "\xED\xA0\x80",
                                "\xE0\x80\x80",
                                "\xF0\x9F\x98\x80",
                                "\xFF",
                                "\xC2",
                                "a",
                                "\xE3\x81\x82",
                                "\xEF\xBD\xB1",
                                "\r\n",
                                "\xF4\x90\x80\x80",
                                "日本語の文章です",
                                "9,800円",
                                "7月15日",
                                "<a href=\"http://example.jp/\">",
                                "\xC3\xA9\xCE\xB1"};
  for (ScanPath path : test::scan_paths()) {
    test::ScanPathScope scope(path);
    uint32_t x = 7;
    for (int round = 0; round < 2000; ++round) {
      std::string text;
      for (int k = 0; k < 12; ++k) {
        x = x * 1103515245 + 12345;
        text += pieces[(x >> 16) % std::size(pieces)];
      }
      auto [s1, s2] = both(text);
      ASSERT_EQ(s1, s2) << "path " << static_cast<int>(path) << ", round " << round;
    }
  }
}

// A character that breaks off at each of its bytes, at each place of a
// group of four and after a run of ASCII: the groups stop before it and
// the host answers for it, on every path.
TEST(Utf8TableConverter, BrokenCharacterAtEachPlaceOfAGroup) {
  HostAndTable converters = host_and_table();
  ASSERT_TRUE(converters.host && converters.table);
  const std::string whole = "語";
  for (ScanPath path : test::scan_paths()) {
    test::ScanPathScope scope(path);
    for (size_t before = 0; before < 8; ++before) {
      for (size_t at = 0; at < whole.size(); ++at) {
        for (char bad : {'a', '\xC2', '\xE3'}) {
          std::string broken = whole;
          broken[at] = bad;
          for (const char* lead : {"", "<i>"}) {
            std::string text = lead + repeat("日", before) + broken + repeat("本", 8);
            std::string want, got;
            converters.host->convert(text, want);
            converters.table->convert(text, got);
            ASSERT_EQ(got, want) << "path " << static_cast<int>(path) << ", " << before
                                 << " before, byte " << at << " is " << int{bad} << ", lead '"
                                 << lead << "'";
          }
        }
      }
    }
  }
}

// Texts of every length up to many groups, each right before a guard page
// and converted into room of its exact size right before another: a byte
// read or written past either faults; the result is the host's.
TEST(Utf8TableConverter, KeepsWithinTheTextAndTheRoomGiven) {
  HostAndTable converters = host_and_table();
  const std::unique_ptr<TextConverter>& slow = converters.host;
  const std::unique_ptr<Utf8TableConverter>& fast = converters.table;
  ASSERT_TRUE(slow && fast);
  const std::string sources[] = {repeat("日本語の文章です", 9), repeat("ab", 110),
                                 repeat("<br>山に登りました", 9), repeat("é", 110)};
  test::GuardedBytes text, out;
  for (ScanPath path : test::scan_paths()) {
    test::ScanPathScope scope(path);
    for (const std::string& source : sources) {
      for (size_t from = 0; from < 3; ++from) {
        for (size_t size = 0; from + size <= std::min<size_t>(source.size(), 210); ++size) {
          std::string_view rest = text.place(std::string_view(source).substr(from, size));
          std::string got, want;
          while (!rest.empty()) {
            size_t written = 0;
            char* room = out.room(rest.size());
            size_t took = fast->convert_known(rest, room, &written);
            got.append(room, written);
            rest.remove_prefix(took);
            if (!rest.empty()) rest.remove_prefix(fast->convert_unknown(rest, got));
          }
          slow->convert(source.substr(from, size), want);
          ASSERT_EQ(got, want) << "from " << from << ", size " << size;
        }
      }
    }
  }
}

// A host whose answer for one character holds a line end: the row that
// character is in is filled one character at a time, and still right.
class LineEndHost : public TextConverter {
 public:
  explicit LineEndHost(std::unique_ptr<TextConverter> host) : host_(std::move(host)) {}
  void convert(std::string_view text, std::string& out) override {
    for (size_t at; (at = text.find("あ")) != std::string_view::npos;) {
      host_->convert(text.substr(0, at), out);
      out += "\n\n";
      text.remove_prefix(at + std::string_view("あ").size());
    }
    host_->convert(text, out);
  }

 private:
  std::unique_ptr<TextConverter> host_;
};

TEST(Utf8TableConverter, RowWhoseAnswersDoNotSplitByCharacter) {
  auto table = std::make_unique<Utf8Table>();
  Utf8TableConverter fast(
      std::make_unique<LineEndHost>(open_text_converter(TextEncoding::kUtf8, TextEncoding::kCp932)),
      *table);
  LineEndHost slow(open_text_converter(TextEncoding::kUtf8, TextEncoding::kCp932));
  // The row of あ: U+3040 to U+307F.
  for (uint32_t cp = 0x3040; cp < 0x3080; ++cp) {
    std::string c = {static_cast<char>(0xE0 | (cp >> 12)),
                     static_cast<char>(0x80 | ((cp >> 6) & 0x3F)),
                     static_cast<char>(0x80 | (cp & 0x3F))};
    std::string a, b;
    slow.convert(c, a);
    fast.convert(c, b);
    EXPECT_EQ(a, b) << "U+" << std::hex << cp;
  }
}

}  // namespace
}  // namespace vantelle
