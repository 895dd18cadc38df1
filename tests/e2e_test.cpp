// Whole runs of the tool, each row checked twice: in-process on the
// in-memory host, and as the built binary in a fresh directory with
// LC_ALL=C. Every file left behind, the console text and the exit status
// must match to the byte.
#include <gtest/gtest.h>

#include "platform/text_codec.h"
#include "support/cut_case.h"
#include "support/sjis.h"

namespace vantelle::test {

namespace {

// A small board log: text before the first post, a post dated in the
// 月日(曜)時分秒 form, one dated by its value attribute, one without a date,
// and the closing lines of the page.
const std::string kA1 = sjis(
    "<hr><font size=+1><b>雪の日</b></font>　投稿者：<b><a href=\"mailto:a@x.jp\">森野</a></b>");
const std::string kA2 = sjis("<font size=-1>　投稿日：12月24日(木)15時30分45秒</font><p>");
const std::string kB1 =
    sjis("<hr><font size=+1><b>初詣</b></font>　投稿者：<b><a href=\"mailto:b@x.jp\">川端</a></b>");
const std::string kB2 = sjis("<font size=-1 value=\"0103091512\">　投稿日：1/3</font><p>");
const std::string kC1 = sjis("<hr><font size=+1><b>無題</b></font>　投稿者：<b>名無し</b>");
const std::string kC2 = sjis("<blockquote><pre>こんにちは</pre><p>");

std::string board_log(const std::string& end) {
  return join({"<html>", "<body>", sjis("掲示板です"), kA1, kA2,
               sjis("<blockquote><pre>一行目\r二行目 &amp; 三</pre><p>"), "", "</blockquote>", kB1,
               kB2, sjis("<blockquote>晴れ<br>寒い<br>風が強い<p>"), "</blockquote>", kC1, kC2, "",
               "</blockquote>", "<hr>", "</body></html>"},
              end);
}

const std::string kPreamble = join({"<html>", "<body>", sjis("掲示板です")});
const std::string kPostA = join({kA1, kA2, "<blockquote><pre>", sjis("一行目"),
                                 sjis("二行目 & 三</pre><p>"), "", "</blockquote>"});
const std::string kPostB = join(
    {kB1, kB2, "<blockquote>", sjis("晴れ"), sjis("寒い"), sjis("風が強い<p>"), "</blockquote>"});
const std::string kJunkText =
    kPreamble + join({kC1, kC2, "</blockquote>", "<hr>", "</body></html>"});
const std::string kLstText = lst_line("C2415304.TXT", sjis("森野"), sjis("雪の日")) +
                             lst_line("10309151.TXT", sjis("川端"), sjis("初詣"));
const std::string kConsoleText = banner() + file_header("board.log") +
                                 listing("C2415304.TXT", sjis("森野"), sjis("雪の日")) +
                                 listing("10309151.TXT", sjis("川端"), sjis("初詣"));

// A post's first header line, and its date line.
std::string h1(const std::string& title, const std::string& name) {
  return sjis("<hr><b>" + title + "</b>　投稿者：<b>" + name + "</b>");
}
std::string h2(const std::string& date) {
  return sjis("<font>投稿日：" + date + "</font><p>");
}

// The head of a -r page, up to where the header starts.
std::string reader_top(const std::string& title, const std::string& links = "") {
  return "<!DOCTYPE html>\r\n<html lang=\"ja\">\r\n<head>\r\n<meta charset=\"Shift_JIS\">\r\n"
         "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\r\n<title>" +
         title +
         "</title>\r\n<style>\r\n"
         "body{max-width:42em;margin:1em auto;padding:0 1em;background:#fff;color:#222;"
         "line-height:1.7;overflow-wrap:anywhere}\r\n"
         "font{color:inherit}\r\na{color:#05a}\r\npre{white-space:pre-wrap}\r\nnav{font-size:90%}\r\n"
         "</style>\r\n</head>\r\n<body>\r\n" +
         (links.empty() ? "" : "<nav>" + links + "</nav>\r\n");
}

// Library pages keep a one-line post: its date, "<blockquote><pre>", the
// body and "</pre><p>" on one line. The post after it is laid out as ever.
void add_one_line_rows(std::vector<CutCase>& cases) {
  const std::string l1 = h1("一行", "短文");
  const std::string l2 =
      sjis("<font>投稿日：12月24日(木)15時30分45秒</font><blockquote><pre>メリー</pre><p>");
  const std::string m1 = h1("二行", "短文"), m2 = h2("12月25日(金)10時00分00秒");
  const std::string log =
      join({l1, l2, "</blockquote>", m1, m2, "<blockquote><pre>", sjis("本文"), "</pre>"});
  auto listed = [](const std::string& ext) {
    return lst_line("C2415304" + ext, sjis("短文"), sjis("一行")) +
           lst_line("C2510000" + ext, sjis("短文"), sjis("二行"));
  };
  auto console = [](const std::string& ext) {
    return banner() + file_header("a.log") + listing("C2415304" + ext, sjis("短文"), sjis("一行")) +
           listing("C2510000" + ext, sjis("短文"), sjis("二行"));
  };
  cases.push_back(
      {"OneLinePostTextMode",
       {"a.log"},
       {{"a.log", log}},
       {{"C2415304.TXT", join({l1, l2, "</blockquote>"})},
        {"C2510000.TXT", join({m1, m2, "<blockquote><pre>", sjis("本文"), "</pre>", ""})},
        {"JUNK.TXT", ""},
        {"LST.TXT", listed(".TXT")}},
       console(".TXT"),
       0});
  const std::string one_rest = "<hr>" + join({"", l2, "</blockquote>"}) + kPageFooter;
  const std::string two_rest =
      "<hr>" + join({"", "<blockquote><pre>", sjis("本文"), "</pre>", ""}) + kPageFooter;
  for (const char* flags : {"-l", "-lc"}) {
    cases.push_back({std::string("OneLinePost") + (flags[2] ? "LibraryCommentCut" : "Library"),
                     {flags, "a.log"},
                     {{"a.log", log}},
                     {{"C2415304.HTM", page_top("C2415304") + l1 + "\r\n" + one_rest},
                      {"C2510000.HTM", page_top("C2510000") + m1 + "\r\n" + two_rest},
                      {"JUNK.TXT", kPageFooter},
                      {"LST.TXT", listed(".HTM")}},
                     console(".HTM"),
                     0});
  }
  // A -r page shows all of the header after the name, the date line too,
  // and links back to the post listed before it in its directory.
  const std::string back = sjis("<a rel=\"prev\" href=\"C2415304.HTM\">前の投稿</a>");
  cases.push_back(
      {"OneLinePostReader",
       {"-r", "a.log"},
       {{"a.log", log}},
       {{"C2415304.HTM", reader_top(sjis("一行 - 短文")) + l1 + "\r\n" + one_rest},
        {"C2510000.HTM", reader_top(sjis("二行 - 短文"), back) + m1 + "\r\n<hr>" +
                             join({"", m2, "<blockquote><pre>", sjis("本文"), "</pre>", ""}) +
                             kPageFooter},
        {"JUNK.TXT", kPageFooter},
        {"LST.TXT", listed(".HTM")}},
       console(".HTM"),
       0});

  // Only a "<p>" after the header's "<p>" mark switches the body to CR LF
  // line ends, whatever the page shows before it: without "pre" in the
  // header the body lines end in "<br>", on -l and -r pages alike.
  const std::string q2 = sjis("<font>投稿日：12月24日(木)15時30分45秒</font><blockquote>一行目<p>");
  const std::string quote = join({l1, q2, sjis("二行目"), "</blockquote>"});
  const std::string quote_rest = "<hr>\r\n" + q2 + "\r\n" + sjis("二行目<br></blockquote><br><br>");
  for (const char* flag : {"-l", "-r"}) {
    bool reader = flag[1] == 'r';
    cases.push_back(
        {std::string("OneLineQuoteKeepsBrLineEnds") + (reader ? "Reader" : "Library"),
         {flag, "a.log"},
         {{"a.log", quote}},
         {{"C2415304.HTM", (reader ? reader_top(sjis("一行 - 短文")) : page_top("C2415304")) + l1 +
                               "\r\n" + quote_rest + kPageFooter},
          {"JUNK.TXT", kPageFooter},
          {"LST.TXT", lst_line("C2415304.HTM", sjis("短文"), sjis("一行"))}},
         banner() + file_header("a.log") + listing("C2415304.HTM", sjis("短文"), sjis("一行")),
         0});
  }
}

// Two posts, and the first once more with one byte more: the same file
// name, but a post of its own.
const std::string kSeen1 = join({h1("一", "森野"), h2("12月24日(木)15時30分41秒"), sjis("前")});
// The second post's body is long enough to be written many lines at a time.
const std::string kSeen2 =
    join({h1("二", "川端"), h2("12月25日(金)08時00分00秒"), sjis("本文"),
          sjis("二行目の本文は少し長めに書いておきます。"), sjis("三行目の本文もそのように。")});
const std::string kSeen1b = join({h1("一", "森野"), h2("12月24日(木)15時30分41秒"), sjis("前。")});

std::string seen_console(const std::vector<std::string>& logs, const std::string& dir = "",
                         const std::string& ext = ".TXT") {
  std::string text = banner() + file_header(logs[0]) +
                     listing(dir + "C2415304" + ext, sjis("森野"), sjis("一")) +
                     listing("C2508000" + ext, sjis("川端"), sjis("二"));
  for (size_t i = 1; i < logs.size(); ++i) text += file_header(logs[i]);
  return text;
}
std::string seen_listing(const std::string& dir = "", const std::string& ext = ".TXT") {
  return lst_line(dir + "C2415304" + ext, sjis("森野"), sjis("一")) +
         lst_line("C2508000" + ext, sjis("川端"), sjis("二"));
}

// A post whose lines are those of a post the run cut already is passed
// over: no file text, no listing line, nothing in JUNK.TXT, and standard
// error counts them once at the end. The run still succeeds.
void add_seen_twice_rows(std::vector<CutCase>& cases) {
  cases.push_back(
      {"SeenTwiceInOneLog",
       {"a.log"},
       {{"a.log", kSeen1 + kSeen2 + kSeen1 + kSeen1b}},
       {{"C2415304.TXT", kSeen1 + kSeen1b + "\r\n"},
        {"C2508000.TXT", kSeen2},
        {"JUNK.TXT", ""},
        {"LST.TXT", seen_listing() + lst_line("C2415304.TXT", sjis("森野"), sjis("一"))}},
       seen_console({"a.log"}) + listing("C2415304.TXT", sjis("森野"), sjis("一")),
       0,
       "vantelle: 1 post seen twice was kept once\n"});
  cases.push_back({"SeenTwiceAcrossLogs",
                   {"a.log", "a.log"},
                   {{"a.log", kSeen1 + kSeen2}},
                   {{"C2415304.TXT", kSeen1},
                    {"C2508000.TXT", kSeen2 + "\r\n"},
                    {"JUNK.TXT", ""},
                    {"LST.TXT", seen_listing()}},
                   seen_console({"a.log", "a.log"}),
                   0,
                   "vantelle: 2 posts seen twice were kept once\n"});
  cases.push_back({"SeenTwiceWithWriterDirectories",
                   {"-d", "a.log", "a.log"},
                   {{"WRITER.LST", sjis("mori:森野\r\n")}, {"a.log", kSeen1 + kSeen2}},
                   {{"mori/C2415304.TXT", kSeen1},
                    {"C2508000.TXT", kSeen2 + "\r\n"},
                    {"JUNK.TXT", ""},
                    {"LST.TXT", seen_listing("mori/")}},
                   seen_console({"a.log", "a.log"}, "mori/"),
                   0,
                   "vantelle: 2 posts seen twice were kept once\n"});
  // Each file's first "<hr>" ends no post of its own: its footer goes to
  // JUNK.TXT as ever, but a post passed over gets none.
  cases.push_back({"SeenTwiceLibrary",
                   {"-l", "a.log", "a.log"},
                   {{"a.log", kSeen1 + kSeen2}},
                   {{"C2415304.HTM", page_top("C2415304") + h1("一", "森野") + "\r\n<hr>\r\n" +
                                         sjis("前<br>") + kPageFooter},
                    {"C2508000.HTM", page_top("C2508000") + h1("二", "川端") + "\r\n<hr>\r\n" +
                                         sjis("本文<br>二行目の本文は少し長めに書いておきます。<br>"
                                              "三行目の本文もそのように。<br><br>") +
                                         kPageFooter},
                    {"JUNK.TXT", kPageFooter + kPageFooter},
                    {"LST.TXT", seen_listing("", ".HTM")}},
                   seen_console({"a.log", "a.log"}, "", ".HTM"),
                   0,
                   "vantelle: 2 posts seen twice were kept once\n"});
}

std::vector<CutCase> Cases() {
  std::vector<CutCase> cases;
  add_one_line_rows(cases);
  add_seen_twice_rows(cases);

  // Logs saved on today's servers end their lines in LF alone; both cut
  // the same.
  for (auto [name, end] : {std::pair{"TextMode", "\r\n"}, std::pair{"LfOnlyLog", "\n"}}) {
    cases.push_back({name,
                     {"board.log"},
                     {{"board.log", board_log(end)}},
                     {{"C2415304.TXT", kPostA},
                      {"10309151.TXT", kPostB},
                      {"JUNK.TXT", kJunkText},
                      {"LST.TXT", kLstText}},
                     kConsoleText,
                     0});
  }

  // Library pages: head, the header up to the name, a rule, the text after
  // the header's "<p>", then the body; "<br>" line ends until a "<p>" tag.
  // Entities stay as the board wrote them.
  const std::string lib_a = page_top("C2415304") + kA1 + "\r\n<hr>" +
                            join({"\r\n<blockquote><pre>" + sjis("一行目"),
                                  sjis("二行目 &amp; 三</pre><p>"), "", "</blockquote>"}) +
                            kPageFooter;
  const std::string lib_b = page_top("10309151") + kB1 + "\r\n<hr>" +
                            join({"\r\n<blockquote>" + sjis("晴れ")}) + sjis("寒い<br>") +
                            join({sjis("風が強い<p>"), "</blockquote>"}) + kPageFooter;
  // The undated post's body shares a line with its <blockquote><pre>: the
  // page keeps that line after the rule.
  const std::string lib_junk = kPreamble + kPageFooter + page_top("10309151") + kC1 + "\r\n<hr>" +
                               join({"\r\n" + kC2, "</blockquote>"}) + kPageFooter +
                               page_top("10309151") + "<hr>\r\n</body></html>\r\n<hr>";
  cases.push_back({"LibraryMode",
                   {"-l", "board.log"},
                   {{"board.log", board_log("\r\n")}},
                   {{"C2415304.HTM", lib_a},
                    {"10309151.HTM", lib_b},
                    {"JUNK.TXT", lib_junk},
                    {"LST.TXT", lst_line("C2415304.HTM", sjis("森野"), sjis("雪の日")) +
                                    lst_line("10309151.HTM", sjis("川端"), sjis("初詣"))}},
                   banner() + file_header("board.log") +
                       listing("C2415304.HTM", sjis("森野"), sjis("雪の日")) +
                       listing("10309151.HTM", sjis("川端"), sjis("初詣")),
                   0});

  // A one-line body on a line that begins with '<' is taken for a header
  // line; the header is still written when the next "<hr>" or the end of the
  // file cuts it short.
  const std::string one_a = join({h1("聖夜", "短文"), h2("12月24日(木)23時59分10秒"),
                                  sjis("<blockquote><pre>メリー</pre><p>"), "</blockquote>"});
  const std::string one_b = join({h1("元日", "短文"), h2("01月01日(金)00時00分10秒"),
                                  sjis("<blockquote><pre>おめでとう</pre><p>")});
  cases.push_back(
      {"OneLineBodyOnTagLine",
       {"a.log"},
       {{"a.log", one_a.substr(0, one_a.size() - 15) + "\r\n</blockquote>\r\n" + one_b}},
       {{"C2423591.TXT", one_a},
        {"10100001.TXT", one_b},
        {"JUNK.TXT", ""},
        {"LST.TXT", lst_line("C2423591.TXT", sjis("短文"), sjis("聖夜")) +
                        lst_line("10100001.TXT", sjis("短文"), sjis("元日"))}},
       banner() + file_header("a.log") + listing("C2423591.TXT", sjis("短文"), sjis("聖夜")) +
           listing("10100001.TXT", sjis("短文"), sjis("元日")),
       0});

  // Two posts ten seconds apart share a name: both are kept in one file,
  // and a file of that name from an earlier run is replaced.
  const std::string first = join({h1("一", "森野"), h2("12月24日(木)15時30分41秒"), sjis("前")});
  const std::string second = join({h1("二", "森野"), h2("12月24日(木)15時30分47秒"), sjis("後")});
  cases.push_back({"TwoPostsOneName",
                   {"a.log"},
                   {{"a.log", first + second}, {"C2415304.TXT", "earlier run\r\n"}},
                   {{"C2415304.TXT", first + second + "\r\n"},
                    {"JUNK.TXT", ""},
                    {"LST.TXT", lst_line("C2415304.TXT", sjis("森野"), sjis("一")) +
                                    lst_line("C2415304.TXT", sjis("森野"), sjis("二"))}},
                   banner() + file_header("a.log") +
                       listing("C2415304.TXT", sjis("森野"), sjis("一")) +
                       listing("C2415304.TXT", sjis("森野"), sjis("二")),
                   0,
                   "vantelle: 1 post file of an earlier run was replaced\n"});

  // With -c the lines between two separator lines go to JUNK.TXT.
  const std::string sep = sjis("＝＝＝＋＋＋＝＝＝");
  const std::string head = join({h1("感想", "川端"), h2("12月24日(木)22時10分30秒")});
  cases.push_back(
      {"CommentCut",
       {"-c", "a.log"},
       {{"a.log",
         head + join({sjis("本文"), sep, sjis("感想1"), sjis("感想2"), sep, sjis("以上")})}},
       {{"C2422103.TXT", head + join({sjis("本文"), sjis("以上"), ""})},
        {"JUNK.TXT", join({sep, sjis("感想1"), sjis("感想2"), sep})},
        {"LST.TXT", lst_line("C2422103.TXT", sjis("川端"), sjis("感想"))}},
       banner() + file_header("a.log") + listing("C2422103.TXT", sjis("川端"), sjis("感想")),
       0});

  // A post held back by a comment that runs to the end of its file is
  // closed there: a separator in the next file finds no post to return to,
  // and that file's text stays in JUNK.TXT.
  cases.push_back(
      {"HeldPostClosesAtEndOfFile",
       {"-c", "a.log", "b.log"},
       {{"a.log", head + join({sjis("本文"), sep, sjis("感想")})},
        {"b.log", join({sjis("前書き"), sep, sjis("続き")})}},
       {{"C2422103.TXT", head + join({sjis("本文")})},
        {"JUNK.TXT", join({sep, sjis("感想"), "", sjis("前書き"), sep, sjis("続き"), ""})},
        {"LST.TXT", lst_line("C2422103.TXT", sjis("川端"), sjis("感想"))}},
       banner() + file_header("a.log") + listing("C2422103.TXT", sjis("川端"), sjis("感想")) +
           file_header("b.log"),
       0,
       "vantelle: b.log: no post found\n"});

  // The end of a file closes its open post file, with its page footer; the
  // next file's text before its first post goes to JUNK.TXT.
  const std::string post_a = join({h1("甲", "森野"), h2("12月24日(木)15時30分45秒")});
  const std::string post_b = join({h1("乙", "川端"), h2("12月25日(金)08時00分00秒")});
  cases.push_back(
      {"FirstFileEndsInsidePost",
       {"-l", "a.log", "b.log"},
       {{"a.log", post_a + sjis("本文")},
        {"b.log", join({sjis("前書き")}) + post_b + sjis("本文")}},
       {{"C2415304.HTM",
         page_top("C2415304") + h1("甲", "森野") + "\r\n<hr>\r\n" + sjis("本文<br>") + kPageFooter},
        {"C2508000.HTM",
         page_top("C2508000") + h1("乙", "川端") + "\r\n<hr>\r\n" + sjis("本文<br>") + kPageFooter},
        {"JUNK.TXT", kPageFooter + sjis("前書き<br>") + kPageFooter},
        {"LST.TXT", lst_line("C2415304.HTM", sjis("森野"), sjis("甲")) +
                        lst_line("C2508000.HTM", sjis("川端"), sjis("乙"))}},
       banner() + file_header("a.log") + listing("C2415304.HTM", sjis("森野"), sjis("甲")) +
           file_header("b.log") + listing("C2508000.HTM", sjis("川端"), sjis("乙")),
       0});

  // A month code that is a path separator names no file; the debug lines
  // show it as read, with the date digits uncut.
  const std::string slash = join({h1("斜線", "名無し"), "<i value=\"0/24153045\">", sjis("本文")});
  cases.push_back({"MonthCodeSlash",
                   {"-_", "a.log"},
                   {{"a.log", slash}},
                   {{"JUNK.TXT", slash + "\r\n"}, {"LST.TXT", ""}},
                   banner() + file_header("a.log") +
                       sjis("title_str = 斜線\nname_str  = 名無し\nmonth     = /\n"
                            "temp_str  = 24153045\nmail_str  = \n\n") +
                       "\n--DEBUG : writer_list_no = 0\n\n--DEBUG : writer_list\n\n",
                   0,
                   "vantelle: a.log: no post found\n"});

  // A quoted wildcard is expanded by the tool, in byte order. JUNK.TXT and
  // LST.TXT match too and are read as they stood when opened.
  const std::string tiny = join({h1("小", "森野"), h2("12月24日(木)15時30分45秒"), "x"});
  cases.push_back(
      {"WildcardOverOwnFiles",
       {"*"},
       {{"JUNK.TXT", "old\r\n"}, {"LST.TXT", "listed\r\n"}, {"a.log", tiny}, {"b.log", "y"}},
       {{"C2415304.TXT", tiny + "\r\n"},
        {"JUNK.TXT", "old\r\nold\r\n\r\nlisted\r\n\r\ny\r\n"},
        {"LST.TXT", "listed\r\n" + lst_line("C2415304.TXT", sjis("森野"), sjis("小"))}},
       banner() + file_header("JUNK.TXT") + file_header("LST.TXT") + file_header("a.log") +
           listing("C2415304.TXT", sjis("森野"), sjis("小")) + file_header("b.log"),
       0,
       "vantelle: JUNK.TXT: no post found\nvantelle: LST.TXT: no post found\n"
       "vantelle: b.log: no post found\n"});

  // A digit suffix sets the switch however large it is.
  cases.push_back(
      {"LargeSwitchSuffix",
       {"-l65536", "a.log"},
       {{"a.log", tiny}},
       {{"C2415304.HTM",
         page_top("C2415304") + h1("小", "森野") + "\r\n<hr>\r\nx<br><br>" + kPageFooter},
        {"JUNK.TXT", kPageFooter},
        {"LST.TXT", lst_line("C2415304.HTM", sjis("森野"), sjis("小"))}},
       banner() + file_header("a.log") + listing("C2415304.HTM", sjis("森野"), sjis("小")),
       0});

  // A post file whose name is taken by a directory: the post goes to
  // JUNK.TXT, the file counts as failed.
  cases.push_back({"PostFileBlocked",
                   {"a.log"},
                   {{"a.log", tiny}, {"C2415304.TXT/", ""}},
                   {{"JUNK.TXT", tiny + "\r\n"}, {"LST.TXT", ""}},
                   banner() + file_header("a.log") + "out_file open error !!\n" + usage(),
                   1,
                   "vantelle: C2415304.TXT: Is a directory\n"});

  cases.push_back(
      {"NothingMatches",
       {"none.log", "*.txt"},
       {},
       {},
       banner() + usage(),
       2,
       "vantelle: none.log: No such file or directory\nvantelle: *.txt: no file matches\n"});

  // An empty log is one empty line; a log without "<hr>" is all junk.
  cases.push_back({"EmptyAndPostlessLogs",
                   {"a.log", "b.log"},
                   {{"a.log", ""}, {"b.log", "p\rq"}},
                   {{"JUNK.TXT", "\r\np\r\nq\r\n"}, {"LST.TXT", ""}},
                   banner() + file_header("a.log") + file_header("b.log"),
                   0,
                   "vantelle: a.log: no post found\nvantelle: b.log: no post found\n"});

  // With -d each post goes into its writer's directory, chosen by the first
  // WRITER.LST row whose name begins the post's name once blanks are gone
  // and full-width letters are half-width; the listing shows the name as
  // posted.
  const std::string writer_lst =
      join({sjis("mori:森野みどり"), sjis("kawa : 川端"), sjis("early:Ｔａｒｏ"), "late:TaroYamada",
            sjis("LONGCODE99:長井"), sjis("ＡＢＣＤＥ:佐藤"), "", ":", "nocolon"});
  auto dated = [](const std::string& title, const std::string& name, const std::string& day) {
    return join({h1(title, name), h2("12月" + day + "日(木)15時30分45秒"), "x"});
  };
  const std::string w1 = dated("一", "森野 みどり", "01"), w2 = dated("二", "森野みどり", "02"),
                    w3 = dated("三", "川端 健", "03"),
                    w4 = dated("四", "ＴＡＲＯ　ＹＡＭＡＤＡ", "04"),
                    w5 = dated("五", "長井", "05"), w6 = dated("六", "佐藤", "06"),
                    w7 = dated("七", "名無し", "07");
  cases.push_back(
      {"WriterDirectories",
       {"-d", "a.log"},
       {{"WRITER.LST", writer_lst}, {"kawa/", ""}, {"a.log", w1 + w2 + w3 + w4 + w5 + w6 + w7}},
       {{"mori/C0115304.TXT", w1},
        {"mori/C0215304.TXT", w2},
        {"kawa/C0315304.TXT", w3},
        {"early/C0415304.TXT", w4},
        {"LONGCODE/C0515304.TXT", w5},
        {"ABCD/C0615304.TXT", w6},
        {"C0715304.TXT", w7 + "\r\n"},
        {"JUNK.TXT", ""},
        {"LST.TXT", lst_line("mori/C0115304.TXT", sjis("森野 みどり"), sjis("一")) +
                        lst_line("mori/C0215304.TXT", sjis("森野みどり"), sjis("二")) +
                        lst_line("kawa/C0315304.TXT", sjis("川端 健"), sjis("三")) +
                        lst_line("early/C0415304.TXT", sjis("ＴＡＲＯ　ＹＡＭＡＤＡ"), sjis("四")) +
                        lst_line("LONGCODE/C0515304.TXT", sjis("長井"), sjis("五")) +
                        lst_line("ABCD/C0615304.TXT", sjis("佐藤"), sjis("六")) +
                        lst_line("C0715304.TXT", sjis("名無し"), sjis("七"))}},
       banner() + file_header("a.log") +
           listing("mori/C0115304.TXT", sjis("森野 みどり"), sjis("一")) +
           listing("mori/C0215304.TXT", sjis("森野みどり"), sjis("二")) +
           listing("kawa/C0315304.TXT", sjis("川端 健"), sjis("三")) +
           listing("early/C0415304.TXT", sjis("ＴＡＲＯ　ＹＡＭＡＤＡ"), sjis("四")) +
           listing("LONGCODE/C0515304.TXT", sjis("長井"), sjis("五")) +
           listing("ABCD/C0615304.TXT", sjis("佐藤"), sjis("六")) +
           listing("C0715304.TXT", sjis("名無し"), sjis("七")),
       0});

  // The debug lines: a hit, a directory made on first use only, the header
  // fields, and the writer list after the last argument. An LF-only list is
  // read row by row.
  const std::string debug_fields = "mail_str  = \n\n";
  cases.push_back(
      {"WriterDirectoriesDebug",
       {"-_d", "a.log"},
       {{"WRITER.LST", sjis("mori:森野\nkawa:川端\n")}, {"a.log", w1 + w2}},
       {{"mori/C0115304.TXT", w1},
        {"mori/C0215304.TXT", w2 + "\r\n"},
        {"JUNK.TXT", ""},
        {"LST.TXT", lst_line("mori/C0115304.TXT", sjis("森野 みどり"), sjis("一")) +
                        lst_line("mori/C0215304.TXT", sjis("森野みどり"), sjis("二"))}},
       banner() + file_header("a.log") +
           sjis("--DEBUG : hit writer [森野]  code [mori]\n--DEBUG : mkdir [mori]\n") +
           listing("mori/C0115304.TXT", sjis("森野 みどり"), sjis("一")) +
           sjis("title_str = 一\nname_str  = 森野 みどり\nmonth     = C\ntemp_str  = 0115304\n") +
           debug_fields + sjis("--DEBUG : hit writer [森野]  code [mori]\n") +
           listing("mori/C0215304.TXT", sjis("森野みどり"), sjis("二")) +
           sjis("title_str = 二\nname_str  = 森野みどり\nmonth     = C\ntemp_str  = 0215304\n") +
           debug_fields +
           sjis("\n--DEBUG : writer_list_no = 2\n\n--DEBUG : writer_list\n"
                "          [mori][森野]\n          [kawa][川端]\n\n"),
       0});

  // A writer directory that cannot be made (a plain file has its name):
  // the post file cannot be created, the post goes to JUNK.TXT.
  cases.push_back({"WriterDirectoryBlocked",
                   {"-d", "a.log"},
                   {{"WRITER.LST", sjis("mori:森野\r\n")}, {"mori", "a file"}, {"a.log", w1}},
                   {{"JUNK.TXT", w1 + "\r\n"}, {"LST.TXT", ""}},
                   banner() + file_header("a.log") + "out_file open error !!\n" + usage(),
                   1,
                   "vantelle: mori/C0115304.TXT: Not a directory\n"});

  // Without WRITER.LST, -d finds no writer: the files stay here.
  cases.push_back(
      {"WriterListMissing",
       {"-d", "a.log"},
       {{"a.log", w1}},
       {{"C0115304.TXT", w1 + "\r\n"},
        {"JUNK.TXT", ""},
        {"LST.TXT", lst_line("C0115304.TXT", sjis("森野 みどり"), sjis("一"))}},
       banner() + file_header("a.log") + listing("C0115304.TXT", sjis("森野 みどり"), sjis("一")),
       0,
       "vantelle: WRITER.LST not found; posts stay in the current directory\n"});

  // What goes wrong is named on standard error, and the exit status tells
  // it: a file argument that matches nothing counts as a failure.
  cases.push_back(
      {"TypoAmongGoodFiles",
       {"a.log", "tpyo.log"},
       {{"a.log", tiny}},
       {{"C2415304.TXT", tiny + "\r\n"},
        {"JUNK.TXT", ""},
        {"LST.TXT", lst_line("C2415304.TXT", sjis("森野"), sjis("小"))}},
       banner() + file_header("a.log") + listing("C2415304.TXT", sjis("森野"), sjis("小")),
       1,
       "vantelle: tpyo.log: No such file or directory\n"});
  const std::string long_name = std::string(300, 'n') + ".log";
  cases.push_back(
      {"DirectoryAndTooLongName",
       {"logs", long_name},
       {{"logs/", ""}},
       {},
       banner() + usage(),
       2,
       "vantelle: logs: Is a directory\nvantelle: " + long_name + ": File name too long\n"});

  // No post: a hint where the bytes look like another encoding that could
  // not be read as such (here UTF-8 with a broken byte).
  const std::string damaged_utf8 = "雪の日\xFF";
  const std::string binary(
      "\x7f"
      "ELF\x02\x01\x00\xff\xfe\x80",
      10);
  cases.push_back({"NoPostFound",
                   {"a.log", "b.log", "c.bin", "d.log"},
                   {{"a.log", damaged_utf8 + "\r\n"},
                    {"b.log", sjis("掲示板です\r\n")},
                    {"c.bin", binary},
                    {"d.log", ""}},
                   {{"JUNK.TXT", join({damaged_utf8, "", sjis("掲示板です"), "", binary, ""})},
                    {"LST.TXT", ""}},
                   banner() + file_header("a.log") + file_header("b.log") + file_header("c.bin") +
                       file_header("d.log"),
                   0,
                   "vantelle: a.log: no post found (read as Shift-JIS, but the bytes look like "
                   "damaged UTF-8)\n"
                   "vantelle: b.log: no post found\nvantelle: c.bin: no post found\n"
                   "vantelle: d.log: no post found\n"});

  // The writer list is found whatever the case of its name; one without a
  // row is named like a missing one.
  cases.push_back({"WriterListInLowerCase",
                   {"-d", "a.log"},
                   {{"writer.lst", sjis("mori:森野\r\n")}, {"a.log", w1}},
                   {{"mori/C0115304.TXT", w1 + "\r\n"},
                    {"JUNK.TXT", ""},
                    {"LST.TXT", lst_line("mori/C0115304.TXT", sjis("森野 みどり"), sjis("一"))}},
                   banner() + file_header("a.log") +
                       listing("mori/C0115304.TXT", sjis("森野 みどり"), sjis("一")),
                   0});
  cases.push_back(
      {"WriterListWithoutRows",
       {"-d", "a.log", "-d", "b.log", "-d", "c.log"},
       {{"WRITER.LST", "nocolon\r\n"}, {"a.log", w1}, {"b.log", w2}, {"c.log", w3}},
       {{"C0115304.TXT", w1 + "\r\n"},
        {"C0215304.TXT", w2 + "\r\n"},
        {"C0315304.TXT", w3 + "\r\n"},
        {"JUNK.TXT", ""},
        {"LST.TXT", lst_line("C0115304.TXT", sjis("森野 みどり"), sjis("一")) +
                        lst_line("C0215304.TXT", sjis("森野みどり"), sjis("二")) +
                        lst_line("C0315304.TXT", sjis("川端 健"), sjis("三"))}},
       banner() + file_header("a.log") + listing("C0115304.TXT", sjis("森野 みどり"), sjis("一")) +
           file_header("b.log") + listing("C0215304.TXT", sjis("森野みどり"), sjis("二")) +
           file_header("c.log") + listing("C0315304.TXT", sjis("川端 健"), sjis("三")),
       0,
       "vantelle: WRITER.LST holds no row; posts stay in the current directory\n"});

  // Codes that would put a directory outside the current one are refused,
  // named once, left out of the list; a later row takes their writer.
  const std::string refused_lst = join(
      {sjis("..:森野"), sjis("/tmp:川端"), sjis("／ｘ:佐藤"), sjis("ok:佐藤"), sjis(".:長井")});
  const std::string refused = " refused: writer directories stay below the current directory\n";
  cases.push_back(
      {"WriterCodesOutsideRefused",
       {"-d_", "a.log"},
       {{"WRITER.LST", refused_lst}, {"a.log", w1 + w3 + w6}},
       {{"C0115304.TXT", w1},
        {"C0315304.TXT", w3},
        {"ok/C0615304.TXT", w6 + "\r\n"},
        {"JUNK.TXT", ""},
        {"LST.TXT", lst_line("C0115304.TXT", sjis("森野 みどり"), sjis("一")) +
                        lst_line("C0315304.TXT", sjis("川端 健"), sjis("三")) +
                        lst_line("ok/C0615304.TXT", sjis("佐藤"), sjis("六"))}},
       banner() + file_header("a.log") + listing("C0115304.TXT", sjis("森野 みどり"), sjis("一")) +
           sjis("title_str = 一\nname_str  = 森野 みどり\nmonth     = C\ntemp_str  = 0115304\n") +
           debug_fields + listing("C0315304.TXT", sjis("川端 健"), sjis("三")) +
           sjis("title_str = 三\nname_str  = 川端 健\nmonth     = C\ntemp_str  = 0315304\n") +
           debug_fields + sjis("--DEBUG : hit writer [佐藤]  code [ok]\n--DEBUG : mkdir [ok]\n") +
           listing("ok/C0615304.TXT", sjis("佐藤"), sjis("六")) +
           sjis("title_str = 六\nname_str  = 佐藤\nmonth     = C\ntemp_str  = 0615304\n") +
           debug_fields +
           sjis("\n--DEBUG : writer_list_no = 1\n\n--DEBUG : writer_list\n"
                "          [ok][佐藤]\n\n"),
       0,
       "vantelle: WRITER.LST: code \"..\"" + refused + "vantelle: WRITER.LST: code \"/tmp\"" +
           refused + "vantelle: WRITER.LST: code \"/x\"" + refused +
           "vantelle: WRITER.LST: code \".\"" + refused});

  // --help and --version answer before anything is cut.
  cases.push_back({"Help", {"--help", "a.log"}, {{"a.log", tiny}}, {}, banner() + help(), 0});
  cases.push_back({"Version", {"a.log", "--version"}, {{"a.log", tiny}}, {}, banner(), 0});

  // Post files that replace files of an earlier run are counted once.
  cases.push_back({"EarlierRunReplaced",
                   {"a.log"},
                   {{"a.log", w1 + w2}, {"C0115304.TXT", "old"}, {"C0215304.TXT", "old"}},
                   {{"C0115304.TXT", w1},
                    {"C0215304.TXT", w2 + "\r\n"},
                    {"JUNK.TXT", ""},
                    {"LST.TXT", lst_line("C0115304.TXT", sjis("森野 みどり"), sjis("一")) +
                                    lst_line("C0215304.TXT", sjis("森野みどり"), sjis("二"))}},
                   banner() + file_header("a.log") +
                       listing("C0115304.TXT", sjis("森野 みどり"), sjis("一")) +
                       listing("C0215304.TXT", sjis("森野みどり"), sjis("二")),
                   0,
                   "vantelle: 2 post files of an earlier run were replaced\n"});

  return cases;
}

class CutCaseTest : public ::testing::TestWithParam<CutCase> {};

TEST_P(CutCaseTest, InMemory) {
  const CutCase& c = GetParam();
  expect_outcome(c, run_in_memory(c.args, c.inputs));
}

TEST_P(CutCaseTest, Binary) {
  const CutCase& c = GetParam();
  expect_outcome(c, run_binary(c.args, c.inputs));
}

// An argument that begins with '/' is an absolute path, not a switch.
TEST(BinaryRun, AbsolutePathArgument) {
  std::string log = join({h1("小", "森野"), h2("12月24日(木)15時30分45秒"), "x"});
  RunResult r = run_binary({kWorkDir + "/logs/a.log"}, {{"logs/", ""}, {"logs/a.log", log}});
  EXPECT_EQ(r.console, banner() + file_header(kWorkDir + "/logs/a.log") +
                           listing("C2415304.TXT", sjis("森野"), sjis("小")));
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.files["C2415304.TXT"], log + "\r\n");
}

// Writer directories with Japanese codes get names in the locale's codeset:
// UTF-8 under a UTF-8 locale, whatever the encoding of WRITER.LST (here
// UTF-8 too). LST.TXT keeps the path in CP932; a code cut inside a
// character converts to nothing and keeps its bytes.
TEST(BinaryRun, WriterDirectoriesInTheLocalesCodeset) {
  std::string log = join({h1("一", "森野みどり"), h2("12月24日(木)15時30分45秒"), "x",
                          h1("二", "川端"), h2("12月25日(金)15時30分45秒"), "y"});
  FileMap inputs = {{"WRITER.LST", "月影:森野\nabcdefg月:川端\n"}, {"a.log", log}};
  std::string cut = "abcdefg\x8c";  // the first 8 bytes of abcdefg月 in CP932
  for (const char* locale : {"C.UTF-8", "C"}) {
    RunResult r = run_binary({"-d", "a.log"}, inputs, locale);
    bool utf8 = std::string(locale) == "C.UTF-8";
    std::string moon = utf8 ? "月影" : sjis("月影");
    EXPECT_EQ(r.status, 0) << locale;
    EXPECT_TRUE(r.files.contains(moon + "/C2415304.TXT")) << locale;
    EXPECT_TRUE(r.files.contains(cut + "/C2515304.TXT")) << locale;
    EXPECT_EQ(r.files["LST.TXT"],
              lst_line(sjis("月影") + "/C2415304.TXT", sjis("森野みどり"), sjis("一")) +
                  lst_line(cut + "/C2515304.TXT", sjis("川端"), sjis("二")))
        << locale;
    if (utf8) {
      EXPECT_NE(r.console.find("月影/C2415304.TXT  森野みどり  一"), std::string::npos);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Runs, CutCaseTest, ::testing::ValuesIn(Cases()),
                         [](const auto& row) { return row.param.name; });

void replace_all(std::string& text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
}

// The rows whose logs or WRITER.LST hold Japanese text, with those files in
// UTF-8 and in EUC-JP: they are read as the Shift-JIS ones, so the files
// and the status are the same, and the console names the encoding of each
// converted log. EUC-JP is told from Shift-JIS by the detection library,
// which needs more than a few kanji (a WRITER.LST of two names, say): such
// a file stays Shift-JIS, and its row is left out.
std::vector<CutCase> ReencodedCases() {
  struct Encoding {
    const char* tag;
    const char* iconv_name;
    const char* note;
    bool by_library;  // told from Shift-JIS by the detection library
  };
  std::vector<CutCase> cases;
  for (const CutCase& c : Cases()) {
    for (Encoding e : {Encoding{"Utf8", "UTF-8", " (UTF-8)", false},
                       Encoding{"EucJp", "EUC-JP-MS", " (EUC-JP)", true}}) {
      CutCase row = c;
      row.name += e.tag;
      bool converted = false, lossless = true;
      for (auto& [path, bytes] : row.inputs) {
        if (!path.ends_with(".log") && path != "WRITER.LST") continue;
        std::optional<std::string> text = recode(bytes, "CP932", e.iconv_name);
        lossless = lossless && text && recode(*text, e.iconv_name, "CP932") == bytes;
        if (!lossless || *text == bytes) continue;
        bool told = !e.by_library || guess_charset(*text) == "EUC-JP";
        lossless = lossless && told;
        bytes = *text;
        converted = true;
        std::string header = file_header(path);
        std::string noted = header;
        noted.insert(header.rfind('\n', header.size() - 2), e.note);
        replace_all(row.console, header, noted);
      }
      if (converted && lossless) cases.push_back(row);
    }
  }

  // Characters that CP932 lacks become references, in the post file, the
  // listing and the console alike; the rest is cut as ever.
  std::string u1 = "<hr><b>雪😀</b>　投稿者：<b>森野</b>";
  std::string u2 = "<font>投稿日：12月24日(木)15時30分45秒</font><p>";
  std::string u3 = "𠮷野家で café";
  std::string title = sjis("雪") + "&#128512;";
  cases.push_back(
      {"Utf8CharactersOutsideCp932",
       {"a.log"},
       {{"a.log", join({u1, u2, u3})}},
       {{"C2415304.TXT", join({sjis("<hr><b>雪") + "&#128512;" + sjis("</b>　投稿者：<b>森野</b>"),
                               sjis(u2), "&#134071;" + sjis("野家で ") + "caf&#233;", ""})},
        {"JUNK.TXT", ""},
        {"LST.TXT", lst_line("C2415304.TXT", sjis("森野"), title)}},
       banner() + file_header("a.log (UTF-8)") + listing("C2415304.TXT", sjis("森野"), title),
       0});

  // A UTF-8 copy of a Shift-JIS log holds the same posts, read as CP932.
  std::string log = kSeen1 + kSeen2;
  cases.push_back({"SeenTwiceShiftJisAndUtf8",
                   {"a.log", "b.log"},
                   {{"a.log", log}, {"b.log", *recode(log, "CP932", "UTF-8")}},
                   {{"C2415304.TXT", kSeen1},
                    {"C2508000.TXT", kSeen2 + "\r\n"},
                    {"JUNK.TXT", ""},
                    {"LST.TXT", seen_listing()}},
                   seen_console({"a.log", "b.log (UTF-8)"}),
                   0,
                   "vantelle: 2 posts seen twice were kept once\n"});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Encodings, CutCaseTest, ::testing::ValuesIn(ReencodedCases()),
                         [](const auto& row) { return row.param.name; });

// The rows once more with -u in front: every file they write is the UTF-8
// form of what the row writes without it, and a page says it is UTF-8.
// Rows that append to files they find, or whose text is not all CP932,
// are left out; so are those that count their arguments (-_ alone).
std::vector<CutCase> Utf8OutputCases() {
  std::vector<CutCase> cases;
  for (const CutCase& c : Cases()) {
    CutCase row = c;
    row.name += "Utf8Output";
    row.args.insert(row.args.begin(), "-u");
    bool convertible = c.console.find(sjis("隠しオプション")) == std::string::npos;
    for (auto& [path, bytes] : row.outputs) {
      std::optional<std::string> text = recode(bytes, "CP932", "UTF-8");
      convertible = convertible && text && !c.inputs.contains(path);
      if (!convertible) break;
      bytes = *text;
      replace_all(bytes, "<html><head><title>", "<html><head><meta charset=\"UTF-8\"><title>");
      replace_all(bytes, "<meta charset=\"Shift_JIS\">", "<meta charset=\"UTF-8\">");
    }
    if (convertible) cases.push_back(row);
  }

  // -u is per file like the other switches: LST.TXT and JUNK.TXT, appended
  // to by both files, get the first file's text in CP932 and the second's
  // in UTF-8. (Each post ends with its file, inside the header.)
  std::string a = join({kA1, kA2, sjis("<blockquote><pre>一行目</pre><p>"), "</blockquote>"});
  std::string b = join({"<html>", kB1, kB2, sjis("<blockquote>晴れ<p>"), "</blockquote>"});
  auto utf8 = [](const std::string& text) { return *recode(text, "CP932", "UTF-8"); };
  cases.push_back(
      {"Utf8OutputPerFile",
       {"a.log", "-u", "b.log"},
       {{"a.log", a}, {"b.log", b}},
       {{"C2415304.TXT", a},
        {"10309151.TXT", utf8(join({kB1, kB2, sjis("<blockquote>晴れ<p>"), "</blockquote>"}))},
        {"JUNK.TXT", "<html>\r\n"},
        {"LST.TXT", lst_line("C2415304.TXT", sjis("森野"), sjis("雪の日")) +
                        utf8(lst_line("10309151.TXT", sjis("川端"), sjis("初詣")))}},
       banner() + file_header("a.log") + listing("C2415304.TXT", sjis("森野"), sjis("雪の日")) +
           file_header("b.log") + listing("10309151.TXT", sjis("川端"), sjis("初詣")),
       0});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Utf8Output, CutCaseTest, ::testing::ValuesIn(Utf8OutputCases()),
                         [](const auto& row) { return row.param.name; });

}  // namespace
}  // namespace vantelle::test
