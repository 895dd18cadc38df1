// Tests for the header parser: the fields it reads, the date and whether it
// names a post file, the cut points for library pages, and the debug lines.
#include "cutting/post_header.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "support/memory_host.h"
#include "support/sjis.h"

namespace vantelle {
namespace {

using namespace std::string_literals;
using test::sjis;

bool posix_separator(char c) {
  return c == '/';
}
bool windows_separator(char c) {
  return c == '\\' || c == '/' || c == ':';
}

PostHeader parse(const std::string& post_buf) {
  return parse_post_header(post_buf, posix_separator);
}

// The base name a header's date forms: month code and temp_str, or empty
// when the date names no file.
std::string base_name(const PostHeader& h) {
  return h.names_file ? std::string(1, h.month) + h.temp_str : "";
}

// The part of a header up to the end of the writer's name, as the board
// writes it: the title after the first <b>, the name in a mail link after
// the second.
const std::string kLead = "<hr>\r\n<font size=+1><b>Story</b></font> " + sjis("投稿者：") +
                          "<b><a href=\"mailto:x\">Hanako</a></b>";

// A full header: both date forms after the name, and the paragraph mark.
const std::string kExample = kLead + sjis(" <font size=-1>投稿日：12月24日(水)15時30分45秒") +
                             "</font> <input type=hidden value=\"1224153045\">\r\n<p>";

TEST(PostHeaderTest, ReadsTheBoardsHeader) {
  PostHeader h = parse(kExample);
  EXPECT_EQ(h.title_str, "Story");
  EXPECT_EQ(h.name_str, "Hanako");
  EXPECT_EQ(h.mail_str, "x");
  EXPECT_EQ(h.month, 'C');
  EXPECT_EQ(h.temp_str, "2415304");
  EXPECT_TRUE(h.names_file);
  EXPECT_EQ(h.body_ptr, kExample.find(sjis("投稿日")));
  EXPECT_EQ(h.comment_ptr, kExample.size());
  EXPECT_FALSE(h.pre_flag);
}

TEST(PostHeaderTest, FormsFileNameFromDate) {
  struct Case {
    std::string post_buf;
    std::string base_name;  // empty: no post file
  };
  const std::string date = sjis(" 12月24日(水)15時30分45秒");
  const Case cases[] = {
      // The value form: the month digits 7 bytes after "value".
      {kLead + " value=\"1224153045\">", "C2415304"},
      {kLead + " value='1224153045'>", "C2415304"},
      {kLead + " value=\"0924153045\">", "92415304"},
      {kLead + " value=\"1024153045\">", "A2415304"},
      {kLead + " value=\"1324153045\">", "D2415304"},
      {kLead + " value=\"1924153045\">", "J2415304"},
      {kLead + " value=\"0024153045\">", "02415304"},
      {kLead + " value=\"2024153045\">", ""},
      {kLead + " value=1224153045>", ""},
      // A value text cut short by the end of the header reads NUL there.
      {kLead + " value=\"1224", "C24"},
      {kLead + " value=\"1224153", "C24153"},
      {kLead + " value=\"12", ""},
      {kLead + " value=\"1", ""},
      {kLead + " value", ""},
      // The eight picked bytes must all be digits and not all zeros, although
      // only seven of them are kept.
      {kLead + " value=\"1200000000\">", ""},
      {kLead + " value=\"122415304x\">", ""},
      {kLead + " value=\"12 4153045\">", ""},
      // A month code that is a path separator forms no name.
      {kLead + " value=\"0/24153045\">", ""},
      // A value that names a file decides; one that names none gives way
      // to a date written out after the name, from the same cursor.
      {kLead + " value=\"1124153045\">" + date, "B2415304"},
      {kLead + " value=\"2024153045\">" + date, "C2415304"},
      {kLead + " value=\"0/24153045\">" + date, "C2415304"},
      {kLead + " value=\"1200000000\">" + date, "C2415304"},
      {kLead + " value=\"12\">" + date, "C2415304"},
      {kLead + date + " value of x", "C2415304"},
      {kLead + " what value? " + sjis(" 12月24日（水）15時30分45秒"), ""},
      // "value" is matched in lower case only; before the name it is not seen.
      {kLead + " VALUE=\"0124153045\"" + date, "C2415304"},
      {"<b>Story</b> value=\"0124153045\" <b>Hanako</b>" + date, "C2415304"},
      {"<b>Story</b> value=\"0124153045\" <b>Hanako</b>", ""},
      // No name, so no date at all.
      {"<b>Story</b> value=\"1224153045\"", ""},
      {"value=\"1224153045\"" + date, ""},
      // The Japanese form.
      {kLead + date, "C2415304"},
      {kLead + sjis(" 09月24日(水)15時30分45秒"), "92415304"},
      {kLead + sjis(" 10月01日(月)00時00分01秒"), "A0100000"},
      {kLead + sjis(" 12月24日（水）15時30分45秒"), ""},
      {kLead + sjis(" 2月24日(水)15時30分45秒"), ""},
      {kLead + sjis(" 12月24日(水)15時30分"), ""},
      {kLead + sjis(" 秒 12月24"), "C24"},
      {kLead + sjis(" 12月 秒"), ""},
      // Where the Japanese form names no file (no 月, or the 月 of a
      // Monday), a date with a year: YYYY/MM/DD, a weekday in parentheses
      // or none, hh時mm分ss秒. The month digits give the code as in the
      // value form; the year is not part of the name.
      {kLead + sjis(" 2000/09/03(日)21時00分00秒"), "90321000"},
      {kLead + sjis(" 2000/09/04(月)07時05分30秒"), "90407053"},
      {kLead + sjis(" 2000/09/11(月)08時30分00秒"), "91108300"},
      {kLead + sjis(" 1999/12/31(金)23時59分59秒"), "C3123595"},
      {kLead + sjis(" 2000/10/02(月)00時00分01秒"), "A0200000"},
      {kLead + sjis(" 2000/13/02(月)00時00分01秒"), "D0200000"},
      {kLead + sjis(" 2000/00/02(月)00時00分01秒"), "00200000"},
      {kLead + sjis(" 2000/09/0321時00分00秒"), "90321000"},
      {kLead + sjis(" 2000/09/03（日）21時00分00秒"), "90321000"},
      {kLead + sjis(" 2000/09/03(Sun)21時00分00秒"), "90321000"},
      {kLead + sjis("投稿日：2000/09/03(日)21時00分00秒</FONT>"), "90321000"},
      {kLead + sjis(" 2000/20/03(日)21時00分00秒"), ""},
      {kLead + sjis(" 2000/09/00(日)00時00分00秒"), ""},
      {kLead + sjis(" 200/09/03(日)21時00分00秒"), ""},
      {kLead + sjis(" 2000/9/03(日)21時00分00秒"), ""},
      {kLead + sjis(" 2000-09-03(日)21時00分00秒"), ""},
      {kLead + sjis(" 2000/09/03 21時00分00秒"), ""},
      {kLead + sjis(" 2000/09/03(日曜日です)21時00分00秒"), ""},
      {kLead + sjis(" 2000/09/03(日)21時00分"), ""},
      {kLead + sjis(" 2000/09/03(日)21時00分00 "), ""},
      {kLead + sjis(" 2000/09/03(日)21:00:00"), ""},
      {kLead + sjis(" 2000/09/03(日)21時00分0秒"), ""},
      // The first date of that shape after the name is taken.
      {kLead + sjis(" 1999/12/31 と 2000/09/03(日)21時00分00秒"), "90321000"},
      {kLead + sjis(" 2000/09/03(日)21時00分00秒 2000/09/05(火)10時00分00秒"), "90321000"},
      {"<b>T</b>" + sjis(" 2000/09/03(日)21時00分00秒 <b>N</b> 秒"), ""},
      // A Japanese date or a value that names a file comes first; one that
      // names none gives way.
      {kLead + sjis(" 2000/09/03(日)21時00分00秒 12月24日(水)15時30分45秒"), "C2415304"},
      {kLead + " value=\"1224153045\"" + sjis(" 2000/09/03(日)21時00分00秒"), "C2415304"},
      {kLead + " value=\"2024153045\"" + sjis(" 2000/09/04(月)07時05分30秒"), "90407053"},
      {kLead + sjis(" 12月 2000/09/04(月)07時05分30秒"), "90407053"},
      // NUL bytes in the header are ordinary bytes.
      {kLead + "\0 value=\"1224153045\"\0"s, "C2415304"},
      {kLead + "\0"s + date, "C2415304"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(base_name(parse(c.post_buf)), c.base_name) << c.post_buf;
  }
}

// Which month codes are separators is the host's: on Windows '\' and ':'
// name no file either, and the date written out may then decide.
TEST(PostHeaderTest, SeparatorsAreTheHostsToTell) {
  struct Case {
    std::string value;
    std::string posix, windows;  // the base names formed
  };
  const Case cases[] = {
      {"0/24153045", "", ""},
      {"0\\24153045", "\\2415304", ""},
      {"0:24153045", ":2415304", ""},
      {"0124153045", "12415304", "12415304"},
  };
  const std::string date = sjis(" 12月24日(水)15時30分45秒");
  for (const Case& c : cases) {
    std::string post_buf = kLead + " value=\"" + c.value + "\">";
    EXPECT_EQ(base_name(parse_post_header(post_buf, posix_separator)), c.posix) << c.value;
    EXPECT_EQ(base_name(parse_post_header(post_buf, windows_separator)), c.windows) << c.value;
    PostHeader written = parse_post_header(post_buf + date, windows_separator);
    EXPECT_EQ(base_name(written), c.windows.empty() ? "C2415304" : c.windows) << c.value;
  }
}

TEST(PostHeaderTest, ReadsTitleNameAndMail) {
  struct Case {
    std::string post_buf;
    std::string title, name, mail;
  };
  const Case cases[] = {
      {kExample, "Story", "Hanako", "x"},
      {sjis("<b>題名</b> 投稿者：<b>花子</b>"), sjis("題名"), sjis("花子"), ""},
      // One tag after the second <b> is skipped.
      {"<b>T</b> <b><a href", "T", "", ""},
      {"<b>T</b> <b>", "T", "", ""},
      {"<b>T", "T", "", ""},
      // Only the first two <b> or <B> count, whichever come first.
      {"<B>X</B> <b>T</b> <b>N</b> <b>Z</b>", "X", "T", ""},
      {"<b>T</b> <B>N</B> <b>Z</b>", "T", "N", ""},
      {"<B>T</B> <B><A href=\"mailto:m\">N</A></B>", "T", "N", "m"},
      {"<b >T</b> <bold>N</b> <b>Z</b>", "Z", "", ""},
      {"no bold here", "", "", ""},
      // The mail link is looked for from the start of the header.
      {"<a href=\"mailto:m@x\"><b>T</b></a> <b>N</b>", "T", "N", "m@x"},
      {"mailto:open", "", "", "open"},
      {"mailto:\"", "", "", ""},
      // NUL bytes are kept in the fields.
      {"<b>St\0ry</b> <b><a href=\"mailto:a\0b\">N\0</a></b>"s, "St\0ry"s, "N\0"s, "a\0b"s},
  };
  for (const Case& c : cases) {
    PostHeader h = parse(c.post_buf);
    EXPECT_EQ(h.title_str, c.title) << c.post_buf;
    EXPECT_EQ(h.name_str, c.name) << c.post_buf;
    EXPECT_EQ(h.mail_str, c.mail) << c.post_buf;
  }
}

// Markup inside a title or a name is left out up to the field's closing
// tag on the same line; without one, the field is copied as before.
TEST(PostHeaderTest, LeavesOutMarkupInsideTitlesAndNames) {
  struct Case {
    std::string post_buf;
    std::string title, name;
  };
  const Case cases[] = {
      {"<b><font color=red>T</font></b> <b>N</b>", "T", "N"},
      {sjis("<b>T</b> <b><a href=\"mailto:x\"><small>しば</small>いぬ</a></b>"), "T",
       sjis("しばいぬ")},
      {"<b>a<i>b</i>c</b> <b><a><i>N</i></a></b>", "abc", "N"},
      {"<b>T</b> <b> <a>N</a></b>", "T", " N"},
      // Each of the four closing tags ends the copy, the first of them.
      {"<b>a<i>b</B>c</b> <b>N</b>", "ab", "N"},
      {"<b>a<i>b</a>c</b> <b>N</b>", "ab", "N"},
      {"<b>a<i>b</A>c</b> <b>N</b>", "ab", "N"},
      {"<b>a<i>b</b>c</B> <b>N</b>", "ab", "N"},
      // A closing tag right after the <b> of the name: an empty name.
      {"<b>T</b> <b></b> x<i>", "T", ""},
      {"<b>T</b> <b></A> x<i>", "T", ""},
      {"<b></b> <b>N</b>", "", "N"},
      // A tag left open at the closing tag ends there.
      {"<b>a<x </b> <b>N</b>", "a", "N"},
      // No closing tag on the field's line: copied up to the tag, as before.
      {"<b>T<i>x</i>\r\n</b> <b>N</b>", "T", "N"},
      {"<b>T</b> <b><a>N<i>x\r\n</a></b>", "T", "N"},
      {"<b>T</b> <b><a>N<i>x", "T", "N"},
      {"<b>T</b> <b><a>N<i>x</i></font>", "T", "N"},
      // A closing tag past the next <b> is the next field's: the name after
      // a title whose own closing tag is mangled is still found.
      {"<b>T<i>x</i></ b> <b>N</b>", "T", "N"},
      {"<b>T<i>x <B>N</B>", "T", "N"},
      {"<b>T</b> <b><b><b>N</b>", "T", ""},
  };
  for (const Case& c : cases) {
    PostHeader h = parse(c.post_buf);
    EXPECT_EQ(h.title_str, c.title) << c.post_buf;
    EXPECT_EQ(h.name_str, c.name) << c.post_buf;
  }
}

// The cursor stays where the copy of the name ended: the date is looked for
// after the markup of the name, and so are the cut points.
TEST(PostHeaderTest, ReadsOnAfterTheMarkupOfTheName) {
  const std::string date = sjis(" 12月24日(水)15時30分45秒");
  const std::string marked = sjis("<b>T</b> <b><a href=\"mailto:x\"><small>月</small>影</a></b>");
  PostHeader h = parse(marked + date);
  EXPECT_EQ(h.name_str, sjis("月影"));
  EXPECT_EQ(base_name(h), "C2415304");
  EXPECT_EQ(h.body_ptr, marked.size() + 1);  // past the blank
  // An empty name "<b></b>": the body starts after its closing tag.
  const std::string empty = "<b>T</b> <b></b>x</b>y";
  EXPECT_EQ(parse(empty).body_ptr, empty.find('x'));
}

TEST(PostHeaderTest, FindsCutPointsForLibraryPages) {
  struct Case {
    std::string post_buf;
    std::optional<std::string> body;     // the text from body_ptr on
    std::optional<std::string> comment;  // the text from comment_ptr on
  };
  const auto none = std::nullopt;
  const Case cases[] = {
      {"<b>T</b><b>N</b>  <font>body<p>comment", "body<p>comment", "comment"},
      {"<b>T</b><b>N</b>body", "body", none},
      {"<b>T</b><b>N</b>", "", none},
      {"<b>T</b><b>N</B> x", "x", none},
      // "</b>" is preferred to "</B>", and is looked for after the name.
      {"<b>T</b><b>N</B> x </b>y", "y", none},
      {"<b>T</b><b>N", none, none},
      // Only one tag after the blanks is skipped; an open one leaves none.
      {"<b>T</b><b>N</b> <i><u>x", "<u>x", none},
      {"<b>T</b><b>N</b> <i", none, none},
      // The paragraph mark counts only from body_ptr; "<p>" before "<P>".
      {"<p>early<b>T</b><b>N</b>x<P>late", "x<P>late", "late"},
      {"<b>T</b><b>N</b>x<P>a<p>b", "x<P>a<p>b", "b"},
      {"<b>T</b><b>N</b>x<p", "x<p", none},
      {"<b>T</b><b>N</b>\0<p>c"s, "\0<p>c"s, "c"},
      {"<b>T</b></b><p>x", none, none},
      {"no bold</b><p>", none, none},
  };
  for (const Case& c : cases) {
    PostHeader h = parse(c.post_buf);
    auto at = [&](size_t pos) -> std::optional<std::string> {
      if (pos == std::string::npos) return std::nullopt;
      return c.post_buf.substr(pos);
    };
    EXPECT_EQ(at(h.body_ptr), c.body) << c.post_buf;
    EXPECT_EQ(at(h.comment_ptr), c.comment) << c.post_buf;
  }
}

TEST(PostHeaderTest, KeepsCrLfBodyLinesOnlyWhenPreAppears) {
  struct Case {
    std::string post_buf;
    bool pre_flag;
  };
  const Case cases[] = {
      {"<b>T</b><b>N</b>", false},
      {"<b>T</b><b>N</b><pre>", true},
      {"<PRE>", true},
      {"prefix", true},
      {"<Pre>", false},
      {"pRE", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(parse(c.post_buf).pre_flag, c.pre_flag) << c.post_buf;
  }
}

TEST(PostHeaderTest, WritesDebugLines) {
  struct Case {
    std::string post_buf;
    std::string console;
  };
  const Case cases[] = {
      {kExample,
       "title_str = Story\nname_str  = Hanako\nmonth     = C\n"
       "temp_str  = 2415304\nmail_str  = x\n\n"},
      {"<b>T</b><b>N</b>",
       "title_str = T\nname_str  = N\nmonth     = \0\ntemp_str  = \nmail_str  = \n\n"s},
      // No file is formed: temp_str stays as it was read, eight bytes.
      {"<b>T</b><b>N</b> value=\"0/24153045\"",
       "title_str = T\nname_str  = N\nmonth     = /\ntemp_str  = 24153045\nmail_str  = \n\n"},
      {"<b>T</b><b>N</b> value=\"122415304x\"",
       "title_str = T\nname_str  = N\nmonth     = C\ntemp_str  = 2415304x\nmail_str  = \n\n"},
      {"<b>T</b><b>N</b> value=\"1224\"",
       "title_str = T\nname_str  = N\nmonth     = C\ntemp_str  = 24\"\nmail_str  = \n\n"},
      // A date with a year names the file; one that names none leaves the
      // fields of the Japanese form.
      {"<b>T</b><b>N</b>" + sjis("2000/09/04(月)07時05分30秒"),
       "title_str = T\nname_str  = N\nmonth     = 9\ntemp_str  = 0407053\nmail_str  = \n\n"},
      {"<b>T</b><b>N</b>" + sjis("2000/20/04(日)07時05分30秒"),
       "title_str = T\nname_str  = N\nmonth     = \0\ntemp_str  = \nmail_str  = \n\n"s},
  };
  for (const Case& c : cases) {
    MemoryHost host;
    print_header_debug(host, parse(c.post_buf));
    EXPECT_EQ(host.console, c.console) << c.post_buf;
  }
}

TEST(ParseDecimalTest, ReadsOnlyAllDigitText) {
  struct Case {
    std::string text;
    int32_t want;
  };
  const Case cases[] = {
      {"", 0},
      {"0", 0},
      {"00000000", 0},
      {"24153045", 24153045},
      {"2415304", 2415304},
      {"12a", 0},
      {" 1", 0},
      {"1 ", 0},
      {"-1", 0},
      {"+1", 0},
      {"1\0"s, 0},
      {"\x82\x4f", 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(parse_decimal(c.text), c.want) << "text " << c.text;
  }
}

}  // namespace
}  // namespace vantelle
