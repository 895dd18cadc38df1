// Tests for the text writer: entity and tag handling, line endings, the
// "<p>" rule of library pages, and the routing between the post file and
// JUNK.TXT under comment cutting.
#include "cutting/write_text.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "cutting/convert_text.h"
#include "cutting/run_state.h"
#include "support/memory_host.h"
#include "support/sjis.h"
#include "text/ascii.h"

namespace vantelle {
namespace {

using namespace std::string_literals;
using test::sjis;

const std::string kSep = sjis("＝＝＝＋＋＋＝＝＝");

// Where the post file stands before and after the call.
enum class Post { kNone, kOpen, kHeld };

const char* post_name(Post p) {
  switch (p) {
    case Post::kNone:
      return "none";
    case Post::kOpen:
      return "open";
    case Post::kHeld:
      return "held";
  }
  return "?";
}

struct Start {
  uint16_t opts = 0;
  Post post = Post::kOpen;
  std::string line;  // the current input line
  bool pre_flag = false;
};

struct Outcome {
  std::string junk;  // JUNK.TXT after the call
  std::string post;  // the post file after the call
  Post state = Post::kNone;
  bool pre_flag = false;
};

std::unique_ptr<OutStream> stream(MemoryHost& host, const std::string& path) {
  return std::make_unique<OutStream>(host.open_write(path, OpenMode::kTruncate));
}

Outcome run(const Start& s, const std::string& text, WriteMode mode, ConvertMode convert) {
  MemoryHost host;
  RunState st(host);
  st.opt_flags = s.opts;
  st.in.line_buf = s.line;
  st.out.comment_cut.start_line(s.opts & OPT_COMMENT_CUT, st.in.line_buf);
  st.post.pre_flag = s.pre_flag;
  st.out.junk_file = stream(host, "JUNK.TXT");
  if (s.post == Post::kOpen) st.out.out_file = stream(host, "POST.TXT");
  if (s.post == Post::kHeld) st.out.comment_cut.hold_file = stream(host, "POST.TXT");

  write_text(st, text, mode, convert);

  Outcome o;
  o.state = st.out.out_file && !st.out.comment_cut.hold_file    ? Post::kOpen
            : !st.out.out_file && st.out.comment_cut.hold_file  ? Post::kHeld
            : !st.out.out_file && !st.out.comment_cut.hold_file ? Post::kNone
                                                                : static_cast<Post>(-1);
  o.pre_flag = st.post.pre_flag;
  st.out.out_file.reset();
  st.out.comment_cut.hold_file.reset();
  st.out.junk_file.reset();
  o.junk = host.files["JUNK.TXT"];
  o.post = host.files["POST.TXT"];
  return o;
}

TEST(WriteTextTest, ConvertsEntitiesAndPassesTags) {
  struct Case {
    std::string text;
    WriteMode mode;
    ConvertMode convert;
    std::string want;
  };
  const Case cases[] = {
      {"a &lt;b&gt; c", WriteMode::CRLF, CONVERT, "a <b> c\r\n"},
      {"a &lt;b&gt; c", WriteMode::NONE, NO_CONVERT, "a &lt;b&gt; c"},
      {"&quot;&QUOT;&Quot;&amp;&AMP;&lt;&Gt;", WriteMode::CRLF, CONVERT, "\"\"\"&&<>\r\n"},
      // A replacement is not read again.
      {"&amp;lt;", WriteMode::CRLF, CONVERT, "&lt;\r\n"},
      // Unknown names come back with their ';'; one is added at the end.
      {"&nbsp;x", WriteMode::CRLF, CONVERT, "&nbsp;x\r\n"},
      {"&quott;&quo;", WriteMode::CRLF, CONVERT, "&quott;&quo;\r\n"},
      {"&;&#39;", WriteMode::CRLF, CONVERT, "&;&#39;\r\n"},
      // A '&' that begins no entity is written as it stands, nothing added.
      {"x&foo", WriteMode::CRLF, CONVERT, "x&foo\r\n"},
      {"x&", WriteMode::CRLF, CONVERT, "x&\r\n"},
      // A known name at the very end needs no ';'.
      {"x&amp", WriteMode::CRLF, CONVERT, "x&\r\n"},
      {"x&lt", WriteMode::CRLF, CONVERT, "x<\r\n"},
      // A bare '&' swallows the rest of the text, tags and all.
      {"AT&T <b>x</b>", WriteMode::CRLF, CONVERT, "AT&T <b>x</b>\r\n"},
      // Tags pass through as they stand; an open one is closed.
      {"<B>x</B>", WriteMode::CRLF, CONVERT, "<B>x</B>\r\n"},
      {"a<b", WriteMode::CRLF, CONVERT, "a<b>\r\n"},
      {"a<", WriteMode::CRLF, CONVERT, "a<>\r\n"},
      {"<>", WriteMode::CRLF, CONVERT, "<>\r\n"},
      {"x>y;z", WriteMode::CRLF, CONVERT, "x>y;z\r\n"},
      // Only a '<' with no '>' after it leaves a tag open.
      {"a>b<c", WriteMode::CRLF, CONVERT, "a>b<c>\r\n"},
      {"a<b>c>d", WriteMode::CRLF, CONVERT, "a<b>c>d\r\n"},
      {"<<a>", WriteMode::CRLF, CONVERT, "<<a>\r\n"},
      {"a<b<c", WriteMode::CRLF, CONVERT, "a<b<c>\r\n"},
      // Entities inside a tag are left alone; after it they are decoded.
      {"<a href=x?a=1&amp;b=2>", WriteMode::CRLF, CONVERT, "<a href=x?a=1&amp;b=2>\r\n"},
      {"<a title=\"&lt;\">&lt;", WriteMode::CRLF, CONVERT, "<a title=\"&lt;\"><\r\n"},
      // Shift-JIS text and NUL bytes are ordinary bytes.
      {sjis("本文&amp;感想"), WriteMode::CRLF, CONVERT, sjis("本文&感想\r\n")},
      {"a\0&lt;\0"s, WriteMode::CRLF, CONVERT, "a\0<\0\r\n"s},
      {"a\0b"s, WriteMode::NONE, NO_CONVERT, "a\0b"s},
      // Line endings.
      {"line", WriteMode::BR, CONVERT, "line<br>"},
      {"line", WriteMode::NONE, CONVERT, "line"},
      {"", WriteMode::CRLF, CONVERT, "\r\n"},
      {"", WriteMode::BR, CONVERT, "<br>"},
      {"", WriteMode::NONE, NO_CONVERT, ""},
  };
  // Text with no entity takes a shorter way than the writer that -c (with
  // no post file held) sends every text through: both give the same bytes.
  for (uint16_t opts : {uint16_t{0}, uint16_t{OPT_COMMENT_CUT}}) {
    for (const Case& c : cases) {
      Start start;
      start.opts = opts;
      Outcome o = run(start, c.text, c.mode, c.convert);
      EXPECT_EQ(o.post, c.want) << "text " << c.text << ", options " << opts;
      EXPECT_EQ(o.junk, "") << "text " << c.text << ", options " << opts;
    }
  }
}

// An entity is a '&', a name of letters, digits and '#' and a ';'. A '&'
// that begins none is a byte like any other: nothing is added, and a tag
// after it is read as a tag.
TEST(WriteTextTest, BareAmpersandsStayAsTheyStand) {
  struct Case {
    uint16_t opts;
    std::string text;
    std::string want;  // the post file, the text written with CRLF
  };
  const std::string title = sjis("AT&T と R&D");
  const std::string sixteen(16, 'a');
  const Case cases[] = {
      {0, title, title + "\r\n"},
      {0, "http://example.jp/?a=1&b=2&id=83691", "http://example.jp/?a=1&b=2&id=83691\r\n"},
      {0, "&&amp;", "&&\r\n"},
      {0, "&amp x", "&amp x\r\n"},
      {0, "&#39;&#x263A;&nbsp;", "&#39;&#x263A;&nbsp;\r\n"},
      {0, "&" + sixteen + ";", "&" + sixteen + ";\r\n"},
      {0, "&LT;b&Gt;", "<b>\r\n"},
      // At the very end a known name still decodes without its ';'.
      {0, "R&amp", "R&\r\n"},
      {0, "R&ampx", "R&ampx\r\n"},
      // The tag after a bare '&' counts: it is closed at the end of the
      // text, and in library mode a "<p>" switches to CR LF.
      {0, "a&b <i", "a&b <i>\r\n"},
      {OPT_LIBRARY, "a&b<p>", "a&b<p>\r\n"},
      {OPT_LIBRARY, "x&amp", "x&amp\r\n"},
  };
  for (const Case& c : cases) {
    Start s;
    s.opts = c.opts;
    s.pre_flag = true;
    Outcome o = run(s, c.text, WriteMode::CRLF, CONVERT);
    EXPECT_EQ(o.post, c.want) << "text " << c.text;
  }
}

TEST(WriteTextTest, ParagraphTagInLibraryModeEndsLineWithCrLf) {
  struct Case {
    uint16_t opts;
    std::string text;
    WriteMode mode;
    ConvertMode convert;
    std::string want;
    bool pre_flag;  // after the call; it starts clear
  };
  const Case cases[] = {
      {OPT_LIBRARY, "a<p>b", WriteMode::BR, CONVERT, "a<p>b\r\n", true},
      {OPT_LIBRARY, "<P>", WriteMode::BR, CONVERT, "<P>\r\n", true},
      {OPT_LIBRARY, "a<p", WriteMode::BR, CONVERT, "a<p>\r\n", true},
      {OPT_LIBRARY, "<p>", WriteMode::CRLF, CONVERT, "<p>\r\n", true},
      // Only the bare tag counts.
      {OPT_LIBRARY, "<p class=x>", WriteMode::BR, CONVERT, "<p class=x><br>", false},
      {OPT_LIBRARY, "<p >", WriteMode::BR, CONVERT, "<p ><br>", false},
      {OPT_LIBRARY, "</p><pre>", WriteMode::BR, CONVERT, "</p><pre><br>", false},
      // A tag made of entities, or one inside an entity name, is no tag.
      {OPT_LIBRARY, "&lt;p&gt;", WriteMode::BR, CONVERT, "&lt;p&gt;<br>", false},
      // A bare '&' hides no tag after it.
      {OPT_LIBRARY, "x&y <p>", WriteMode::BR, CONVERT, "x&y <p>\r\n", true},
      // Not without -l, and never in unconverted text.
      {0, "<p>", WriteMode::BR, CONVERT, "<p><br>", false},
      {OPT_LIBRARY, "<p>", WriteMode::NONE, NO_CONVERT, "<p>", false},
  };
  for (const Case& c : cases) {
    Start s;
    s.opts = c.opts;
    Outcome o = run(s, c.text, c.mode, c.convert);
    EXPECT_EQ(o.post, c.want) << "text " << c.text << " opts " << c.opts;
    EXPECT_EQ(o.pre_flag, c.pre_flag) << "text " << c.text << " opts " << c.opts;
  }
}

// Library pages keep every entity as the board wrote it, known or not, so
// that what it showed as text stays text; tags are read as in text mode.
TEST(WriteTextTest, LibraryPagesKeepEntities) {
  struct Case {
    std::string text;
    std::string want;
  };
  const Case cases[] = {
      {"a &lt;b&gt; c", "a &lt;b&gt; c\r\n"},
      {"&quot;&QUOT;&amp;&Gt;&nbsp;", "&quot;&QUOT;&amp;&Gt;&nbsp;\r\n"},
      {sjis("&lt;ねこ&gt;"), sjis("&lt;ねこ&gt;\r\n")},
      // At the very end a known name gets its ';' back, as an unknown one.
      {"x&amp", "x&amp\r\n"},
      {"x&", "x&\r\n"},
      {"&lt;hr&gt;<p>", "&lt;hr&gt;<p>\r\n"},
      {"<a href=\"?a=1&amp;b=2\">&amp;", "<a href=\"?a=1&amp;b=2\">&amp;\r\n"},
  };
  for (const Case& c : cases) {
    Start s;
    s.opts = OPT_LIBRARY;
    s.pre_flag = true;
    Outcome o = run(s, c.text, WriteMode::CRLF, CONVERT);
    EXPECT_EQ(o.post, c.want) << c.text;
  }
}

// The name lookup, one word comparison a known name, finds what comparing
// the names with the fold finds, for every name of up to 4 bytes made of
// the letters of the known names in both cases and bytes next to them, and
// for longer names.
TEST(EntityReplacementTest, WordLookupAgreesWithComparingNames) {
  // Built with its size: the NUL in it would end a plain C string.
  constexpr char kBytes[] = "lLtTgGaAmMpPqQuUoO\0\x0c&;#x\xe0";
  const std::string bytes(kBytes, sizeof kBytes - 1);
  std::string name;
  size_t wrong = 0;  // reported once each, up to a few
  auto by_names = [](std::string_view n) -> std::string_view {
    for (const auto& [known, replacement] : {std::pair{"quot", "\""}, std::pair{"amp", "&"},
                                             std::pair{"lt", "<"}, std::pair{"gt", ">"}}) {
      if (fold_equal(n, known)) return replacement;
    }
    return "none";
  };
  auto check = [&] {
    const std::string_view* found = entity_replacement(name);
    if ((found ? *found : std::string_view("none")) == by_names(name)) return;
    if (++wrong <= 3) ADD_FAILURE() << "name of " << name.size() << " bytes: " << name;
  };
  for (size_t size = 0; size <= 4; ++size) {
    std::vector<size_t> at(size, 0);
    while (true) {
      name.clear();
      for (size_t i : at) name += bytes[i];
      check();
      size_t i = 0;
      while (i < size && ++at[i] == bytes.size()) at[i++] = 0;
      if (i == size) break;
    }
  }
  for (const char* longer : {"quot;", "quotx", "ampamp", "#9829"}) {
    name = longer;
    check();
  }
  EXPECT_EQ(wrong, 0u);
}

TEST(WriteTextTest, RoutesBetweenPostFileAndJunk) {
  constexpr uint16_t CUT = OPT_COMMENT_CUT;
  struct Case {
    const char* name;
    uint16_t opts;
    Post post;         // before the call
    std::string line;  // the current input line
    std::string text;
    ConvertMode convert;  // CONVERT writes with CRLF, NO_CONVERT with NONE
    std::string junk;
    std::string post_bytes;
    Post after;
  };
  const Case cases[] = {
      {"no post file", 0, Post::kNone, "x", "x", CONVERT, "x\r\n", "", Post::kNone},
      {"post file open", CUT, Post::kOpen, "x", "x", CONVERT, "", "x\r\n", Post::kOpen},

      // A held post file comes back at the first tag; what stands before the
      // tag goes to junk, the tag, the rest and the line end to the post.
      {"held, opening tag", CUT, Post::kHeld, "", "ab<i>cd", CONVERT, "ab", "<i>cd\r\n",
       Post::kOpen},
      {"held, closing tag", CUT, Post::kHeld, "", "</i>x", CONVERT, "", "</i>x\r\n", Post::kOpen},
      {"held, empty tag", CUT, Post::kHeld, "", "a<>b", CONVERT, "a", "<>b\r\n", Post::kOpen},
      {"held, entity in tag", CUT, Post::kHeld, "", "<a href=x?a=1&amp;b=2>z", CONVERT, "",
       "<a href=x?a=1&amp;b=2>z\r\n", Post::kOpen},
      {"held, two tags", CUT, Post::kHeld, "", "x<a>y<b>z", CONVERT, "x", "<a>y<b>z\r\n",
       Post::kOpen},
      {"held, no tag", CUT, Post::kHeld, "", "no tag", CONVERT, "no tag\r\n", "", Post::kHeld},
      // A bare '&' hides no tag: the tag after it ends the diversion.
      {"held, tag after a bare '&'", CUT, Post::kHeld, "", "AT&T <b>x</b>", CONVERT, "AT&T ",
       "<b>x</b>\r\n", Post::kOpen},
      {"held, '<' from an entity", CUT, Post::kHeld, "", "a&lt;b", CONVERT, "a<b\r\n", "",
       Post::kHeld},
      {"held, unconverted page text", CUT, Post::kHeld, "", "<hr>\r\n</body></html>\r\n\r\n",
       NO_CONVERT, "<hr>\r\n</body></html>\r\n\r\n", "", Post::kHeld},
      {"held without -c", 0, Post::kHeld, "", "ab<i>cd", CONVERT, "ab<i>cd\r\n", "", Post::kHeld},

      // A current line that begins with the separator sends to junk.
      {"separator line", CUT, Post::kOpen, kSep, kSep, CONVERT, kSep + "\r\n", "", Post::kOpen},
      {"separator line, other text", CUT, Post::kOpen, kSep + "x", "other", CONVERT, "other\r\n",
       "", Post::kOpen},
      {"separator line, unconverted", CUT, Post::kOpen, kSep, "<hr>", NO_CONVERT, "<hr>", "",
       Post::kOpen},
      {"separator line, tag, nothing held", CUT, Post::kOpen, kSep, "a<b>c", CONVERT, "a<b>c\r\n",
       "", Post::kOpen},
      {"separator only in the text", CUT, Post::kOpen, "plain", kSep, CONVERT, "", kSep + "\r\n",
       Post::kOpen},
      {"separator line without -c", 0, Post::kOpen, kSep, kSep, CONVERT, "", kSep + "\r\n",
       Post::kOpen},
      {"line shorter than the separator", CUT, Post::kOpen, kSep.substr(0, 17), kSep.substr(0, 17),
       CONVERT, "", kSep.substr(0, 17) + "\r\n", Post::kOpen},
      {"separator later in the line", CUT, Post::kOpen, "x" + kSep, "x", CONVERT, "", "x\r\n",
       Post::kOpen},
      // A tag on the separator line still brings a held post file back.
      {"separator line, tag, held", CUT, Post::kHeld, kSep + "<b>y", kSep + "<b>y", CONVERT, kSep,
       "<b>y\r\n", Post::kOpen},
      {"separator line, no tag, held", CUT, Post::kHeld, kSep, kSep, CONVERT, kSep + "\r\n", "",
       Post::kHeld},
  };
  for (const Case& c : cases) {
    Start s;
    s.opts = c.opts;
    s.post = c.post;
    s.line = c.line;
    WriteMode mode = c.convert == CONVERT ? WriteMode::CRLF : WriteMode::NONE;
    Outcome o = run(s, c.text, mode, c.convert);
    EXPECT_EQ(o.junk, c.junk) << c.name;
    EXPECT_EQ(o.post, c.post_bytes) << c.name;
    EXPECT_EQ(post_name(o.state), post_name(c.after)) << c.name;
  }
}

TEST(WriteTextTest, HeldPostFileComesBackAtTagAlsoWithParagraphRule) {
  // With -l -c a "<p>" both ends the diversion and switches to CR LF; the
  // line end goes to the restored post file.
  Start s;
  s.opts = OPT_LIBRARY | OPT_COMMENT_CUT;
  s.post = Post::kHeld;
  Outcome o = run(s, "c<p>d", WriteMode::BR, CONVERT);
  EXPECT_EQ(o.junk, "c");
  EXPECT_EQ(o.post, "<p>d\r\n");
  EXPECT_EQ(post_name(o.state), post_name(Post::kOpen));
  EXPECT_TRUE(o.pre_flag);
}

}  // namespace
}  // namespace vantelle
