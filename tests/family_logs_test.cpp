// Whole runs on boards of the same family that write their posts in other
// shapes: tags in upper case, an indented date line, dates with a year and
// a Monday's "(月)", bodies broken by CR alone, and titles and names that
// hold markup. Each row runs in-process and as the built binary.
#include <gtest/gtest.h>

#include "support/cut_case.h"
#include "support/family_logs.h"
#include "support/sjis.h"

namespace vantelle::test {

namespace {

using namespace std::string_literals;

// A break by CR alone ends a line of the post file with CR LF.
std::string crlf(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    out += text[i];
    if (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n')) out += '\n';
  }
  return out;
}

// The text file of a post whose header ends in a tag: its lines as they
// stand in the log.
std::string text_file(const FamilyPost& p) {
  return sjis(crlf(family_post_text(p)));
}

// The library page of a post without "<p>" in its header: the header up to
// the line of the name, the rule, the rest of the header, the body. The
// footer is written when the next post starts.
std::string page(const FamilyPost& p, size_t name_line) {
  std::vector<std::string> head(p.header.begin(), p.header.begin() + name_line + 1);
  std::vector<std::string> rest(p.header.begin() + name_line + 1, p.header.end());
  return page_top(p.file) + sjis(join(head) + "<hr>\r\n" + join(rest) + crlf(join(p.body))) +
         kPageFooter;
}

std::string listed(const std::string& dir, const FamilyPost& p, const std::string& ext) {
  return listing(dir + p.file + ext, sjis(p.name), sjis(p.title));
}
std::string lst(const std::string& dir, const FamilyPost& p, const std::string& ext) {
  return lst_line(dir + p.file + ext, sjis(p.name), sjis(p.title));
}

const std::string kUpperJunk = sjis(kUpperCasePreamble + kUpperCaseTrailer);

void add_upper_case_rows(std::vector<CutCase>& cases) {
  const FamilyPost& p1 = kUpperCasePost1;
  const FamilyPost& p2 = kUpperCasePost2;
  cases.push_back(
      {"UpperCaseBoard",
       {"upper.log"},
       {{"upper.log", upper_case_board()}},
       {{p1.file + ".TXT", text_file(p1)},
        {p2.file + ".TXT", text_file(p2)},
        {"JUNK.TXT", kUpperJunk},
        {"LST.TXT", lst("", p1, ".TXT") + lst("", p2, ".TXT")}},
       banner() + file_header("upper.log") + listed("", p1, ".TXT") + listed("", p2, ".TXT"),
       0});

  // The rule follows the line of the name; the date line and the rest of
  // the header come after it. The board's closing lines, a header without
  // a date, go to JUNK.TXT as a page.
  cases.push_back(
      {"UpperCaseBoardLibrary",
       {"-l", "upper.log"},
       {{"upper.log", upper_case_board()}},
       {{p1.file + ".HTM", page(p1, 4)},
        {p2.file + ".HTM", page(p2, 4)},
        {"JUNK.TXT", sjis(join({"<HTML><HEAD><TITLE>山の掲示板</TITLE></HEAD>", "<BODY>",
                                "<H1>山の掲示板</H1>"})) +
                         kPageFooter + page_top(p2.file) + "<HR>\r\n</BODY></HTML>\r\n<hr>"},
        {"LST.TXT", lst("", p1, ".HTM") + lst("", p2, ".HTM")}},
       banner() + file_header("upper.log") + listed("", p1, ".HTM") + listed("", p2, ".HTM"),
       0});

  // The debug lines: the month code from the year form's digits, the day
  // and time after it; the name without its markup.
  auto fields = [](const FamilyPost& p, const std::string& mail) {
    return sjis("title_str = " + p.title + "\nname_str  = " + p.name + "\nmonth     = 9\n" +
                "temp_str  = " + p.file.substr(1) + "\nmail_str  = " + mail + "\n\n");
  };
  cases.push_back(
      {"UpperCaseBoardDebug",
       {"-_", "upper.log"},
       {{"upper.log", upper_case_board()}},
       {{p1.file + ".TXT", text_file(p1)},
        {p2.file + ".TXT", text_file(p2)},
        {"JUNK.TXT", kUpperJunk},
        {"LST.TXT", lst("", p1, ".TXT") + lst("", p2, ".TXT")}},
       banner() + file_header("upper.log") + listed("", p1, ".TXT") +
           fields(p1, "hana@example.jp") + listed("", p2, ".TXT") + fields(p2, "kage@example.jp") +
           "title_str = \nname_str  = \nmonth     = \0\ntemp_str  = \nmail_str  = \n\n"s +
           "\n--DEBUG : writer_list_no = 0\n\n--DEBUG : writer_list\n\n",
       0});
}

void add_markup_rows(std::vector<CutCase>& cases) {
  const FamilyPost& m1 = kMarkupPost1;
  const FamilyPost& m2 = kMarkupPost2;
  // The input ends with CR LF after a body line: one more line end.
  cases.push_back(
      {"MarkupInTitlesAndNames",
       {"markup.log"},
       {{"markup.log", markup_board()}},
       {{m1.file + ".TXT", text_file(m1)},
        {m2.file + ".TXT", text_file(m2) + "\r\n"},
        {"JUNK.TXT", ""},
        {"LST.TXT", lst("", m1, ".TXT") + lst("", m2, ".TXT")}},
       banner() + file_header("markup.log") + listed("", m1, ".TXT") + listed("", m2, ".TXT"),
       0});

  // The rule follows the name's closing tag, also after an empty name; the
  // text after the header's "<p>" follows it.
  const std::string page1 =
      page_top(m1.file) + sjis(m1.header[0]) + "\r\n<hr>\r\n" +
      sjis(join({"<blockquote><pre>", "はじめまして。", "よろしく。</pre><p>", "</blockquote>"})) +
      kPageFooter;
  const std::string page2 = page_top(m2.file) + sjis(m2.header[0]) + "\r\n<hr>\r\n" +
                            sjis("<blockquote>\r\n名前を忘れました。<p>\r\n</blockquote>\r\n") +
                            "\r\n" + kPageFooter;
  cases.push_back(
      {"MarkupInTitlesAndNamesLibrary",
       {"-l", "markup.log"},
       {{"markup.log", markup_board()}},
       {{m1.file + ".HTM", page1},
        {m2.file + ".HTM", page2},
        {"JUNK.TXT", kPageFooter},
        {"LST.TXT", lst("", m1, ".HTM") + lst("", m2, ".HTM")}},
       banner() + file_header("markup.log") + listed("", m1, ".HTM") + listed("", m2, ".HTM"),
       0});

  // A name with markup finds its writer's directory; so does the
  // upper-case board's.
  const FamilyPost& p1 = kUpperCasePost1;
  const FamilyPost& p2 = kUpperCasePost2;
  cases.push_back({"MarkupNamesFindTheirWriterDirectories",
                   {"-d", "upper.log", "markup.log"},
                   {{"WRITER.LST", sjis("inu:しばいぬ\r\ntsuki:月影\r\n")},
                    {"upper.log", upper_case_board()},
                    {"markup.log", markup_board()}},
                   {{p1.file + ".TXT", text_file(p1)},
                    {"tsuki/" + p2.file + ".TXT", text_file(p2)},
                    {"inu/" + m1.file + ".TXT", text_file(m1)},
                    {m2.file + ".TXT", text_file(m2) + "\r\n"},
                    {"JUNK.TXT", kUpperJunk},
                    {"LST.TXT", lst("", p1, ".TXT") + lst("tsuki/", p2, ".TXT") +
                                    lst("inu/", m1, ".TXT") + lst("", m2, ".TXT")}},
                   banner() + file_header("upper.log") + listed("", p1, ".TXT") +
                       listed("tsuki/", p2, ".TXT") + file_header("markup.log") +
                       listed("inu/", m1, ".TXT") + listed("", m2, ".TXT"),
                   0});
}

std::vector<CutCase> Cases() {
  std::vector<CutCase> cases;
  add_upper_case_rows(cases);
  add_markup_rows(cases);
  return cases;
}

class FamilyLogTest : public ::testing::TestWithParam<CutCase> {};

TEST_P(FamilyLogTest, InMemory) {
  expect_outcome(GetParam(), run_in_memory(GetParam().args, GetParam().inputs));
}

// The Windows build runs its binary's rows from a POSIX build, under Wine.
#ifndef _WIN32
TEST_P(FamilyLogTest, Binary) {
  expect_outcome(GetParam(), run_binary(GetParam().args, GetParam().inputs));
}
#endif

INSTANTIATE_TEST_SUITE_P(Shapes, FamilyLogTest, ::testing::ValuesIn(Cases()),
                         [](const auto& row) { return row.param.name; });

}  // namespace
}  // namespace vantelle::test
