// Library pages: which headers keep all of their text after the rule; and
// pages for today's readers (-r): the title and writer in the page's title,
// escaped, a link to the directory's index under -i, a link back to the
// post listed before in the same directory.
#include <gtest/gtest.h>

#include "support/cut_case.h"
#include "support/sjis.h"

namespace vantelle::test {
namespace {

std::string post(const std::string& title, const std::string& name, const std::string& day) {
  return join({sjis("<hr><b>" + title + "</b>　投稿者：<b>" + name + "</b>"),
               sjis("<font>投稿日：12月" + day + "日(木)15時30分45秒</font><p>"), sjis("本文")});
}

bool holds(const std::string& page, const std::string& text) {
  return page.find(text) != std::string::npos;
}

// A <pre> or <blockquote> tag between the writer's name and the "<p>" mark,
// in any case, with or without attributes, keeps the date line on the page;
// other tags do not.
TEST(LibraryPages, BlockTagBeforeTheMarkKeepsAllOfTheHeader) {
  const std::pair<const char*, bool> rows[] = {
      {"<pre>", true},
      {"<PRE>", true},
      {"<Pre class=\"x\">", true},
      {"<blockquote>", true},
      {"<BLOCKQUOTE\tstyle=x>", true},
      {"<pre >", true},
      {"</pre>", false},
      {"<prefix>", false},
      {"<blockquoted>", false},
      {"<b>", false},
  };
  for (auto [tag, kept] : rows) {
    std::string log =
        join({sjis("<hr><b>題</b>　投稿者：<b>名</b>"),
              sjis("<font>投稿日：12月24日(木)15時30分45秒</font>") + tag + "x<p>", sjis("本文")});
    RunResult r = run_in_memory({"-l", "a.log"}, {{"a.log", log}});
    EXPECT_EQ(holds(r.files["C2415304.HTM"], sjis("<hr>\r\n<font>投稿日")), kept) << tag;
  }
}

TEST(ReaderPages, TitleHoldsTheTitleAndWriterEscaped) {
  RunResult r =
      run_in_memory({"-r", "a.log"}, {{"a.log", post("AT&T \"x\"", "&lt;ねこ&gt;", "01")}});
  ASSERT_EQ(r.status, 0);
  EXPECT_TRUE(
      holds(r.files["C0115304.HTM"], sjis("<title>AT&amp;T &quot;x&quot; - &lt;ねこ&gt;</title>")))
      << r.files["C0115304.HTM"];
}

TEST(ReaderPages, IndexLinkOnlyUnderIndexPages) {
  const std::string log = post("一", "森野", "01") + post("二", "森野", "02");
  const std::string index = sjis("<a href=\"INDEX.HTM\">目次</a>");
  const std::string back = sjis("<a rel=\"prev\" href=\"C0115304.HTM\">前の投稿</a>");
  RunResult with = run_in_memory({"-r", "-i", "a.log"}, {{"a.log", log}});
  EXPECT_TRUE(holds(with.files["C0115304.HTM"], "<nav>" + index + "</nav>\r\n"));
  EXPECT_TRUE(holds(with.files["C0215304.HTM"], "<nav>" + index + " | " + back + "</nav>\r\n"));
  EXPECT_TRUE(with.files.contains("INDEX.HTM"));
  RunResult without = run_in_memory({"-r", "a.log"}, {{"a.log", log}});
  EXPECT_FALSE(holds(without.files["C0115304.HTM"], "<nav>"));
  EXPECT_TRUE(holds(without.files["C0215304.HTM"], "<nav>" + back + "</nav>\r\n"));
}

// The post before, in its own directory's index: a post of another
// writer's directory between them is not it; nor is the page itself, when
// two posts share it.
TEST(ReaderPages, PreviousPostIsTheOneBeforeInTheSameDirectory) {
  const std::string log = post("一", "森野", "01") + post("二", "川端", "02") +
                          post("三", "森野", "03") + post("四", "森野", "03");
  RunResult r =
      run_in_memory({"-r", "-d", "a.log"}, {{"WRITER.LST", sjis("mori:森野\r\n")}, {"a.log", log}});
  ASSERT_EQ(r.status, 0);
  EXPECT_FALSE(holds(r.files["mori/C0115304.HTM"], "rel=\"prev\""));
  EXPECT_FALSE(holds(r.files["C0215304.HTM"], "rel=\"prev\""));
  const std::string& third = r.files["mori/C0315304.HTM"];
  EXPECT_TRUE(holds(third, "<a rel=\"prev\" href=\"C0115304.HTM\">")) << third;
  EXPECT_EQ(third.find("rel=\"prev\"", third.find("rel=\"prev\"") + 1), std::string::npos) << third;
}

}  // namespace
}  // namespace vantelle::test
