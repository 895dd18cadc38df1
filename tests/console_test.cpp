// Console text in the user's locale: Shift-JIS inside the tool, converted
// on the way out when the terminal speaks another character set. Files are
// never converted.
#include <gtest/gtest.h>

#include "platform/cp932_converter.h"
#include "platform/posix_host.h"
#include "support/cut_case.h"
#include "support/sjis.h"

namespace vantelle::test {
namespace {

std::string to_utf8(std::initializer_list<std::string_view> pieces, bool final = true) {
  auto converter = Cp932Converter::open("UTF-8");
  std::string out;
  size_t i = 0;
  for (std::string_view piece : pieces) {
    converter->convert(piece, final && ++i == pieces.size(), out);
  }
  return out;
}

TEST(Cp932Converter, ConvertsWholeCharactersAcrossPieces) {
  std::string text = sjis("森野みどり");
  for (size_t split = 0; split <= text.size(); ++split) {
    SCOPED_TRACE(split);
    EXPECT_EQ(to_utf8({text.substr(0, split), text.substr(split)}), "森野みどり");
  }
}

TEST(Cp932Converter, ReplacesWhatDoesNotConvertAndGoesOn) {
  struct Case {
    std::string in;
    std::string out;
  };
  const Case cases[] = {
      {"ab\x85\x40"
       "cd",
       "ab\uFFFDcd"},              // an unassigned pair is one character
      {"a\x81\nb", "a\uFFFD\nb"},  // a lead byte before a line end keeps the line end
      {"a\x80"
       "b\xfd"
       "c",
       "a\uFFFDb\uFFFDc"},
      {"end\x81", "end\uFFFD"},  // a lead byte at the very end
      {std::string("nul\0byte", 8), std::string("nul\0byte", 8)},
      {sjis("ｶﾀｶﾅ"), "ｶﾀｶﾅ"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(to_utf8({c.in}), c.out);
  }
}

TEST(Cp932Converter, UsesAQuestionMarkWhereTheCodesetHasNoReplacement) {
  auto converter = Cp932Converter::open("ISO-8859-1");
  ASSERT_TRUE(converter);
  std::string out;
  converter->convert(sjis("A森B"), true, out);
  EXPECT_EQ(out, "A?B");
}

TEST(Cp932Converter, PassesThroughAsciiAndShiftJisLocales) {
  for (const char* raw :
       {"ANSI_X3.4-1968", "US-ASCII", "SHIFT_JIS", "Shift-JIS", "SJIS", "CP932", "WINDOWS-31J"}) {
    EXPECT_TRUE(Cp932Converter::passes_through(raw)) << raw;
  }
  for (const char* converted : {"UTF-8", "EUC-JP", "ISO-8859-1"}) {
    EXPECT_FALSE(Cp932Converter::passes_through(converted)) << converted;
  }
}

const std::string kPost = sjis(
    "<hr><b>雪の日</b>　投稿者：<b>森野</b>\r\n<font>投稿日：12月24日(木)15時30分45秒</font><p>\r\n"
    "本文\r\n");

TEST(LocaleConsole, Utf8TerminalGetsUtf8Text) {
  RunResult usage = run_binary({"-_x"}, {}, "C.UTF-8");
  EXPECT_EQ(usage.console,
            "Vantelle  ver 1.20\n"
            "warning : 'x' option not defined.\n"
            "\n--DEBUG : writer_list_no = 0\n\n--DEBUG : writer_list\n\n"
            "\n  usage  : vantelle [option] file [option] file ...\n"
            "  option : -l  図書館用 HTML 切り出しモードにする\n"
            "           -c  図書館用感想カット機能をオンにする\n"
            "           -d  作者別ディレクトリ出力にする(writer.lstファイルが必要)\n"
            "           -u  出力ファイルを UTF-8 にする\n"
            "           -i  目次ページ INDEX.HTM を作る\n"
            "           -r  今のブラウザで読みやすいページにする\n"
            "\n\nこのプログラムには隠しオプションはありません\n\n\n");
  EXPECT_EQ(usage.status, 2);

  RunResult cut = run_binary({"a.log"}, {{"a.log", kPost}}, "C.UTF-8");
  EXPECT_EQ(cut.console,
            "Vantelle  ver 1.20\n\n  入力ファイル   : a.log\n  出力ファイル   : \n"
            "            C2415304.TXT  森野  雪の日\n");
}

TEST(LocaleConsole, BrokenTitleShowsAReplacementAndTheRestOfTheLine) {
  std::string post = kPost;
  post.replace(post.find(sjis("雪の日")), 6,
               "ab\x85\x40"
               "cd");
  RunResult cut = run_binary({"a.log"}, {{"a.log", post}}, "C.UTF-8");
  EXPECT_EQ(cut.console.substr(cut.console.rfind("    ")), "    C2415304.TXT  森野  ab\uFFFDcd\n");
}

TEST(LocaleConsole, FilesAreTheSameWhateverTheLocale) {
  std::string log = kPost + sjis("<hr><b>二</b>　投稿者：<b>川端</b>\r\n") +
                    "<i value=\"1225080000\">\r\n" + "x\x85\x40y\r\n";
  RunResult raw = run_binary({"-l", "a.log"}, {{"a.log", log}}, "C");
  RunResult utf8 = run_binary({"-l", "a.log"}, {{"a.log", log}}, "C.UTF-8");
  EXPECT_EQ(raw.files.size(), 5u);
  EXPECT_EQ(raw.files, utf8.files);
  EXPECT_NE(raw.console, utf8.console);
}

// A locale that is named but not installed still tells the codeset.
TEST(LocaleConsole, LocaleNotInstalledStillGetsItsCodeset) {
  RunResult named = run_binary({"a.log"}, {{"a.log", kPost}}, "xx_YY.UTF-8");
  RunResult installed = run_binary({"a.log"}, {{"a.log", kPost}}, "C.UTF-8");
  EXPECT_EQ(named.console, installed.console);
  EXPECT_NE(named.console.find("森野  雪の日"), std::string::npos);

  struct Case {
    const char *lc_all, *lc_ctype, *lang;
    std::string want;
  };
  const Case cases[] = {
      {"de_DE.UTF-8", nullptr, nullptr, "UTF-8"},
      {nullptr, "ja_JP.eucJP@mod", "C", "eucJP"},
      {"", "", "fr_FR.ISO-8859-15", "ISO-8859-15"},
      {"de_DE", "x.UTF-8", nullptr, ""},  // the first one set decides
      {nullptr, nullptr, nullptr, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(locale_codeset(c.lc_all, c.lc_ctype, c.lang), c.want) << c.want;
  }
}

// Names from the command line are in the locale's own encoding: they are
// shown as they are, on the console and on standard error, while the
// tool's texts and the log's are converted.
TEST(LocaleConsole, HostNamesAreShownAsTheyAre) {
  RunResult r = run_binary({"過去ログ.log", "無い.log"}, {{"過去ログ.log", kPost}}, "C.UTF-8");
  EXPECT_EQ(r.console,
            "Vantelle  ver 1.20\n\n  入力ファイル   : 過去ログ.log\n  出力ファイル   : \n"
            "            C2415304.TXT  森野  雪の日\n");
  EXPECT_EQ(r.errors, "vantelle: 無い.log: No such file or directory\n");
  EXPECT_EQ(r.status, 1);
}

}  // namespace
}  // namespace vantelle::test
