// Whole runs over logs in the encodings of today. A log in UTF-8, EUC-JP,
// UTF-16 or ISO-2022-JP is cut into the files of its Shift-JIS twin, in
// memory and as the binary, and only the console line's encoding note
// differs; so are the shapes that once lost posts: short and damaged
// EUC-JP, a board that switched from Shift-JIS to UTF-8, UTF-8 logs joined
// with their byte order marks, a long run of ASCII before the first
// Japanese text. Last, the hint for a WRITER.LST that may be EUC-JP.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "encoding/encoding_detect.h"
#include "log_gen.h"
#include "support/cut_case.h"
#include "support/family_logs.h"
#include "support/sjis.h"

namespace vantelle::test {

namespace {

// A board of our own: half-width katakana, a circled digit (an NEC
// character of CP932), a Japanese date, a value date, an entity.
const char kOwnBoard[] =
    "<html><body>\r\n<h2>ｻｸﾗ台 掲示板</h2>\r\n"
    "<hr><font size=+1><b>花見の相談</b></font>　投稿者：<b>月影</b>\r\n"
    "<font size=-1>　投稿日：04月03日(土)10時15分42秒</font><p>\r\n"
    "<blockquote><pre>今年は①土曜 ②日曜 のどちらにしますか？ｱﾝｹｰﾄです。</pre><p>\r\n"
    "</blockquote>\r\n"
    "<hr><font size=+1><b>Re: 花見の相談</b></font>　投稿者：<b><a "
    "href=\"mailto:ken@example.jp\">川端 健</a></b>\r\n"
    "<font size=-1>　投稿日：04月03日(土)12時01分05秒</font><p>\r\n"
    "<blockquote><pre>②がいいです。&quot;場所取り&quot; は任せて。</pre><p>\r\n"
    "</blockquote>\r\n"
    "<hr><font size=+1><b>雨天の場合</b></font>　投稿者：<b>ﾊﾅｺ</b>\r\n"
    "<font size=-1>　投稿日：04/04 8:30 <input type=hidden name=stamp "
    "value=\"0404083000\"></font><p>\r\n"
    "<blockquote><pre>雨なら翌週に延期で。</pre><p>\r\n</blockquote>\r\n</body></html>\r\n";

// A Shift-JIS board log the twins are made of.
struct Board {
  std::string name;
  std::string log;
};

std::vector<Board> Boards() {
  std::string example = read_file(std::filesystem::path(VANTELLE_EXAMPLES) / "board.log");
  return {{"Example", example}, {"Own", sjis(kOwnBoard)}, {"UpperCase", upper_case_board()}};
}

std::optional<std::string> utf8_of(const std::string& cp932) {
  return recode(cp932, "CP932", "UTF-8");
}

// ISO-2022-JP as mailers write it, with the JIS X 0213 and JIS X 0201 sets
// where the text needs them.
std::optional<std::string> iso2022_jp_of(const std::string& cp932) {
  std::optional<std::string> utf8 = utf8_of(cp932);
  if (!utf8) return std::nullopt;
  std::optional<std::string> jis = recode(*utf8, "UTF-8", "ISO-2022-JP");
  return jis ? jis : recode(*utf8, "UTF-8", "ISO-2022-JP-3");
}

std::optional<std::string> with_bom(std::optional<std::string> text, const std::string& bom) {
  return text ? std::optional(bom + *text) : std::nullopt;
}

// An encoding a twin is written in: its console note and how a Shift-JIS
// log is put into it.
struct Encoding {
  std::string name;
  std::string note;
  std::function<std::optional<std::string>(const std::string&)> make;
};

std::vector<Encoding> Encodings() {
  return {
      {"Utf8", " (UTF-8)", utf8_of},
      {"Utf8WithBom", " (UTF-8)",
       [](const std::string& log) { return with_bom(utf8_of(log), "\xEF\xBB\xBF"); }},
      {"EucJp", " (EUC-JP)",
       [](const std::string& log) { return recode(log, "CP932", "EUC-JP-MS"); }},
      {"Utf16Le", " (UTF-16)",
       [](const std::string& log) {
         return with_bom(recode(log, "CP932", "UTF-16LE"), "\xFF\xFE");
       }},
      {"Utf16Be", " (UTF-16)",
       [](const std::string& log) {
         return with_bom(recode(log, "CP932", "UTF-16BE"), "\xFE\xFF");
       }},
      {"Iso2022Jp", " (ISO-2022-JP)", iso2022_jp_of},
  };
}

RunResult cut(const FileMap& inputs, bool binary, const std::vector<std::string>& args) {
  return binary ? run_binary(args, inputs) : run_in_memory(args, inputs);
}

// Expects `got`, the run over a.log in another encoding, to be `twin`, the
// run over its Shift-JIS twin, but for the note on a.log's console line.
void expect_twin(RunResult got, RunResult twin, const std::string& note) {
  std::string header = file_header("a.log");
  std::string noted = header;
  noted.insert(header.rfind('\n', header.size() - 2), note);
  for (size_t at; (at = twin.console.find(header)) != std::string::npos;) {
    twin.console.replace(at, header.size(), noted);
  }
  got.files.erase("a.log");
  twin.files.erase("a.log");
  expect_same_run(got, twin);
}

// Cuts `log` and its Shift-JIS twin `sjis_log`, with -l so that the page
// layout is held too.
void expect_cut_as_twin(const std::string& log, const std::string& sjis_log,
                        const std::string& note, bool binary) {
  const std::vector<std::string> args = {"-l", "a.log"};
  RunResult twin = cut({{"a.log", sjis_log}}, binary, args);
  ASSERT_EQ(twin.status, 0);
  ASSERT_NE(twin.files["LST.TXT"], "");
  expect_twin(cut({{"a.log", log}}, binary, args), twin, note);
}

class TwinRun : public ::testing::TestWithParam<std::tuple<Board, Encoding>> {
 protected:
  void run(bool binary) {
    const auto& [board, encoding] = GetParam();
    std::optional<std::string> log = encoding.make(board.log);
    if (!log) GTEST_SKIP() << "the board has no form in " << encoding.name;
    expect_cut_as_twin(*log, board.log, encoding.note, binary);
  }
};

TEST_P(TwinRun, InMemory) {
  run(false);
}

TEST_P(TwinRun, Binary) {
  run(true);
}

INSTANTIATE_TEST_SUITE_P(Encodings, TwinRun,
                         ::testing::Combine(::testing::ValuesIn(Boards()),
                                            ::testing::ValuesIn(Encodings())),
                         [](const auto& row) {
                           return std::get<0>(row.param).name + std::get<1>(row.param).name;
                         });

// One post, whose only Japanese is the header words and one short line,
// dated by its value: too little text for the detection library (which
// takes most of these for WINDOWS-1252), yet every high byte pairs as
// EUC-JP and the header words are there in EUC-JP.
TEST(EucJpLogs, ShortOnePostLogsAreReadAsEucJp) {
  const char* lines[] = {"謹賀新年", "草",  "①②③",    "ｱﾘｶﾞﾄｳ", "乙",
                         "ﾜﾛﾀ",      "№１", "ｗｗｗ", "ｷﾀｰ",    "ＯＫ"};
  int day = 1;
  for (const char* line : lines) {
    std::string log =
        sjis(std::string("<hr><font size=+1><b>hello</b></font> 投稿者：<b>tsuki</b>\r\n"
                         "<font size=-1> 投稿日：01/01 0:00 <input type=hidden "
                         "name=stamp value=\"01") +
             std::to_string(10 + day++) + "000000\"></font><p>\r\n<blockquote><pre>" + line +
             "</pre><p>\r\n</blockquote>\r\n");
    std::optional<std::string> euc = recode(log, "CP932", "EUC-JP-MS");
    ASSERT_TRUE(euc) << line;
    for (bool binary : {false, true}) {
      SCOPED_TRACE(std::string(line) + (binary ? " as the binary" : " in memory"));
      expect_cut_as_twin(*euc, log, " (EUC-JP)", binary);
    }
  }
}

// The example board (15 posts) in EUC-JP with one defect: every post is
// still cut, under the name and listing line of its twin's; only the text
// around the defect differs.
TEST(EucJpLogs, OneDefectKeepsEveryPost) {
  const std::string board = read_file(std::filesystem::path(VANTELLE_EXAMPLES) / "board.log");
  const std::string euc = *recode(board, "CP932", "EUC-JP-MS");
  const std::string word = "陣馬山";
  const std::string euc_word = *recode(sjis(word), "CP932", "EUC-JP-MS");
  const std::string cut_half =
      euc.substr(0, euc.rfind(*recode(sjis("。"), "CP932", "EUC-JP-MS")) + 1);
  std::string ff = euc, sjis_word = euc;
  ff.insert(ff.find(euc_word), "\xFF");
  sjis_word.replace(sjis_word.find(euc_word), euc_word.size(), sjis(word));
  RunResult twin = run_in_memory({"a.log"}, {{"a.log", board}});
  for (const auto& [name, log] :
       {std::pair{"LastCharacterCutInHalf", cut_half}, std::pair{"OneByteFF", ff},
        std::pair{"OneShiftJisWord", sjis_word}}) {
    RunResult got = run_in_memory({"a.log"}, {{"a.log", log}});
    EXPECT_EQ(got.files["LST.TXT"], twin.files["LST.TXT"]) << name;
    EXPECT_EQ(got.status, 0) << name;
    EXPECT_EQ(got.errors, "") << name;
    size_t differ = 0;
    for (const auto& [path, text] : twin.files) {
      differ += path != "a.log" && path != "JUNK.TXT" && got.files[path] != text;
    }
    // The post that holds the defect, if any: a Shift-JIS word whose bytes
    // do not form EUC-JP is kept as it is, so that post is its twin's.
    EXPECT_LE(differ, 1u) << name;
  }
}

// A board that switched from Shift-JIS to UTF-8 and writes its newest
// posts first: the UTF-8 posts are converted, the old Shift-JIS posts kept
// byte for byte, pairs of them that happen to form UTF-8 too.
TEST(MixedLogs, Utf8PostsThenShiftJisPosts) {
  bench::LogGenerator gen(5, 80);
  std::string news;
  for (int i = 0; i < 80; ++i) gen.append_post(3000, news);
  const std::string board = Boards()[0].log;
  const std::string old = board.substr(board.find("<hr>"));
  ASSERT_GT(survey_utf8(old, true).narrow, 0u);
  for (bool binary : {false, true}) {
    expect_cut_as_twin(*utf8_of(news) + old, news + old, " (UTF-8)", binary);
  }
}

// Two UTF-8 logs with their byte order marks joined with cat: the second
// mark is dropped, and its first post is cut as any other.
TEST(MixedLogs, JoinedLogsWithByteOrderMarks) {
  std::vector<Board> boards = Boards();
  const std::string bom = "\xEF\xBB\xBF";
  std::string joined = bom + *utf8_of(boards[0].log) + bom + *utf8_of(boards[1].log);
  for (bool binary : {false, true}) {
    expect_cut_as_twin(joined, boards[0].log + boards[1].log, " (UTF-8)", binary);
  }
}

// A UTF-8 log whose first 300 KiB are one line of ASCII (a long script):
// decided where its Japanese text begins.
TEST(MixedLogs, Utf8AfterALongLineOfAscii) {
  std::string script = "<script>" + std::string(300 * 1024, 'x') + "</script>\r\n";
  std::string board = Boards()[0].log;
  for (bool binary : {false, true}) {
    expect_cut_as_twin(script + *utf8_of(board), script + board, " (UTF-8)", binary);
  }
}

// A WRITER.LST saved in EUC-JP too short for the detection library is read
// as Shift-JIS; with -d, when no post found a row of it, standard error
// says that it may be EUC-JP. A list read as Shift-JIS that some post
// matched, or one that is no valid EUC-JP, gives no hint.
std::vector<CutCase> WriterListCases() {
  const std::string post = sjis(
      "<hr><b>一</b>　投稿者：<b>月影</b>\r\n<font>投稿日：12月24日(木)15時30分45秒</font><p>"
      "\r\nx\r\n");
  const std::string ken_post = sjis(
      "<hr><b>一</b>　投稿者：<b>ken</b>\r\n<font>投稿日：12月24日(木)15時30分45秒</font><p>\r\nx\r\n");
  const std::string list = "tsuki:月影\r\nmori:森野\r\n";
  const std::string euc_list = *recode(sjis(list), "CP932", "EUC-JP-MS");
  const std::string long_euc_list = *recode(
      sjis(list + "kawa:川端健\r\nhana:山田花子\r\nsato:佐藤幹事\r\n"), "CP932", "EUC-JP-MS");
  const std::string lst = lst_line("C2415304.TXT", sjis("月影"), sjis("一"));
  const std::string console =
      banner() + file_header("a.log") + listing("C2415304.TXT", sjis("月影"), sjis("一"));
  const std::string in_dir = lst_line("tsuki/C2415304.TXT", sjis("月影"), sjis("一"));
  return {
      {"EucJpListNoRowFound",
       {"-d", "a.log"},
       {{"WRITER.LST", euc_list}, {"a.log", post}},
       {{"C2415304.TXT", post + "\r\n"}, {"JUNK.TXT", ""}, {"LST.TXT", lst}},
       console,
       0,
       "vantelle: WRITER.LST: no post matched a row, and the list may be EUC-JP: save it as "
       "Shift-JIS or UTF-8\n"},
      {"EucJpListRowFound",
       {"-d", "a.log"},
       {{"WRITER.LST", euc_list + "ken:ken\r\n"}, {"a.log", ken_post}},
       {{"ken/C2415304.TXT", ken_post + "\r\n"},
        {"JUNK.TXT", ""},
        {"LST.TXT", lst_line("ken/C2415304.TXT", "ken", sjis("一"))}},
       banner() + file_header("a.log") + listing("ken/C2415304.TXT", "ken", sjis("一")),
       0},
      // Long enough for the library: read as EUC-JP, no hint.
      {"EucJpListReadAsSuchNoRowFound",
       {"-d", "a.log"},
       {{"WRITER.LST", long_euc_list}, {"a.log", ken_post}},
       {{"C2415304.TXT", ken_post + "\r\n"},
        {"JUNK.TXT", ""},
        {"LST.TXT", lst_line("C2415304.TXT", "ken", sjis("一"))}},
       banner() + file_header("a.log") + listing("C2415304.TXT", "ken", sjis("一")),
       0},
      {"EucJpListWithoutD",
       {"a.log"},
       {{"WRITER.LST", euc_list}, {"a.log", post}},
       {{"C2415304.TXT", post + "\r\n"}, {"JUNK.TXT", ""}, {"LST.TXT", lst}},
       console,
       0},
      {"ShiftJisListRowFound",
       {"-d", "a.log"},
       {{"WRITER.LST", sjis(list)}, {"a.log", post}},
       {{"tsuki/C2415304.TXT", post + "\r\n"}, {"JUNK.TXT", ""}, {"LST.TXT", in_dir}},
       banner() + file_header("a.log") + listing("tsuki/C2415304.TXT", sjis("月影"), sjis("一")),
       0},
      {"ShiftJisListNoRowFound",
       {"-d", "a.log"},
       // Half-width katakana that pair as EUC-JP, and a kanji that does not.
       {{"WRITER.LST", sjis("mori:ﾐﾄﾞﾘ森野\r\n")}, {"a.log", post}},
       {{"C2415304.TXT", post + "\r\n"}, {"JUNK.TXT", ""}, {"LST.TXT", lst}},
       console,
       0},
  };
}

class WriterListRun : public ::testing::TestWithParam<CutCase> {};

TEST_P(WriterListRun, InMemory) {
  expect_outcome(GetParam(), run_in_memory(GetParam().args, GetParam().inputs));
}

TEST_P(WriterListRun, Binary) {
  expect_outcome(GetParam(), run_binary(GetParam().args, GetParam().inputs));
}

INSTANTIATE_TEST_SUITE_P(Hint, WriterListRun, ::testing::ValuesIn(WriterListCases()),
                         [](const auto& row) { return row.param.name; });

}  // namespace
}  // namespace vantelle::test
