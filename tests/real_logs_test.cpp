// Whole runs on the shapes that real board software writes and that the
// old rules lost: a comment separator right after a header whose last line
// carries the first body line, the word "value" in such a line, entities
// that library pages must keep, and a first body line on the date's line
// with no "<p>". Each row runs in-process and as the built binary.
#include <gtest/gtest.h>

#include "support/cut_case.h"
#include "support/sjis.h"

namespace vantelle::test {

namespace {

// A post's first header line (up to the name) and its date line.
std::string h1(const std::string& title, const std::string& name) {
  return sjis("<hr><font size=+1><b>" + title + "</b></font>　投稿者：<b>" + name + "</b>");
}
std::string h2(const std::string& date) {
  return sjis("<font size=-1>　投稿日：" + date + "</font><p>");
}

const std::string kSep = sjis("＝＝＝＋＋＋＝＝＝");

// A body line of a library page without "pre": it ends in "<br>".
std::string br(const std::string& line) {
  return line + "<br>";
}

// --- The comment cut after a header -------------------------------------

// A story board: the date, "<p>" and the first story line share the header's
// lines, so the separator right after them completes the header.
const std::string kStoryA1 = sjis(
    "<hr><font size=+1><b>連載 第三回</b></font>　投稿者：<b>月影</b> <font size=-1>"
    "投稿日：05月23日(日)01時30分15秒</font><p>");
const std::string kStoryA2 = sjis("<blockquote><pre>　朝、灯台の灯は消された。");
const std::string kStoryA = join({kStoryA1, kStoryA2, kSep, sjis("作者より：最終回です。"), kSep,
                                  sjis("　（完）</pre></blockquote>")});
// The separator as the very first body line.
const std::string kStoryB = join({h1("あとがき", "月影"), h2("05月24日(月)01時30分15秒"), kSep,
                                  sjis("感想ありがとう"), kSep, sjis("本文")});
// A tag on the separator line ends the diversion it opens at that tag.
const std::string kStoryC = join({h1("注記", "月影"), h2("05月25日(火)01時30分15秒"),
                                  kSep + sjis("<i>注</i>"), sjis("注の本文"), kSep, sjis("残り")});
// Two diversions in one post.
const std::string kStoryD =
    join({h1("二つ", "月影"), h2("05月26日(水)01時30分15秒"), sjis("本文1"), kSep, sjis("感想1"),
          kSep, sjis("本文2"), kSep, sjis("感想2"), kSep, sjis("本文3")});

std::string story_log() {
  return kStoryA + kStoryB + kStoryC + kStoryD;
}

std::string story_listing(const std::string& ext) {
  return listing("52301301" + ext, sjis("月影"), sjis("連載 第三回")) +
         listing("52401301" + ext, sjis("月影"), sjis("あとがき")) +
         listing("52501301" + ext, sjis("月影"), sjis("注記")) +
         listing("52601301" + ext, sjis("月影"), sjis("二つ"));
}

std::string story_lst(const std::string& ext) {
  return lst_line("52301301" + ext, sjis("月影"), sjis("連載 第三回")) +
         lst_line("52401301" + ext, sjis("月影"), sjis("あとがき")) +
         lst_line("52501301" + ext, sjis("月影"), sjis("注記")) +
         lst_line("52601301" + ext, sjis("月影"), sjis("二つ"));
}

// What every post of the story log sends to JUNK.TXT: each block from a
// separator to the next. The opening separator line of post C ends at its
// tag, which goes to the post file with the rest of the line.
const std::string kStoryJunk = join({kSep, sjis("作者より：最終回です。"), kSep}) +
                               join({kSep, sjis("感想ありがとう"), kSep}) + kSep +
                               join({kSep, sjis("残り")}) +
                               join({kSep, sjis("感想1"), kSep, kSep, sjis("感想2"), kSep});

void add_comment_cut_rows(std::vector<CutCase>& cases) {
  // Text files: the header with a line end after its last '>', so the
  // first story line stands on a line of its own.
  cases.push_back({"CommentCutAfterHeader",
                   {"-c", "story.log"},
                   {{"story.log", story_log()}},
                   {{"52301301.TXT",
                     join({kStoryA1, sjis("<blockquote><pre>"), sjis("　朝、灯台の灯は消された。"),
                           sjis("　（完）</pre></blockquote>")})},
                    {"52401301.TXT",
                     join({h1("あとがき", "月影"), h2("05月24日(月)01時30分15秒"), sjis("本文")})},
                    {"52501301.TXT", join({h1("注記", "月影"), h2("05月25日(火)01時30分15秒"),
                                           sjis("<i>注</i>"), sjis("注の本文")})},
                    {"52601301.TXT", join({h1("二つ", "月影"), h2("05月26日(水)01時30分15秒"),
                                           sjis("本文1"), sjis("本文2"), sjis("本文3"), ""})},
                    {"JUNK.TXT", kStoryJunk},
                    {"LST.TXT", story_lst(".TXT")}},
                   banner() + file_header("story.log") + story_listing(".TXT"),
                   0});

  // Library pages: the page head, the header up to the name, a rule, the
  // text after the header's "<p>"; the footer goes to JUNK.TXT when the
  // next post starts while a diversion is under way.
  std::string page_head_b = page_top("52401301") + h1("あとがき", "月影") + "\r\n<hr>\r\n";
  std::string page_head_c = page_top("52501301") + h1("注記", "月影") + "\r\n<hr>\r\n";
  std::string page_head_d = page_top("52601301") + h1("二つ", "月影") + "\r\n<hr>\r\n";
  cases.push_back(
      {"LibraryCommentCutAfterHeader",
       {"-lc", "story.log"},
       {{"story.log", story_log()}},
       {{"52301301.HTM",
         page_top("52301301") +
             sjis(
                 "<hr><font size=+1><b>連載 第三回</b></font>　投稿者：<b>月影</b> <font size=-1>") +
             "\r\n<hr>" + join({"", kStoryA2, sjis("　（完）</pre></blockquote>")}) + kPageFooter},
        {"52401301.HTM", page_head_b + sjis("本文<br>") + kPageFooter},
        {"52501301.HTM", page_head_c + sjis("<i>注</i><br>") + sjis("注の本文<br>")},
        {"52601301.HTM", page_head_d + sjis("本文1<br>本文2<br>本文3<br><br>") + kPageFooter},
        {"JUNK.TXT", kPageFooter + join({kSep, sjis("作者より：最終回です。"), kSep}) + br(kSep) +
                         sjis("感想ありがとう<br>") + br(kSep) + kSep + br(kSep) +
                         sjis("残り<br>") + kPageFooter + br(kSep) + sjis("感想1<br>") + br(kSep) +
                         br(kSep) + sjis("感想2<br>") + br(kSep)},
        {"LST.TXT", story_lst(".HTM")}},
       banner() + file_header("story.log") + story_listing(".HTM"),
       0});
}

// --- A stray "value" ------------------------------------------------------

// The first body line shares the header's last line and holds the word
// "value": the date written out must still name the file.
const std::string kChatE1 = h1("質問です", "たろう");
const std::string kChatE2 = sjis("<font size=-1>投稿日：12月24日(金)18時20分37秒</font>");
const std::string kChatE3 = sjis("<blockquote><pre>この value の意味は？");
const std::string kChatE4 = sjis("教えてください。</pre></blockquote>");
// No date at all: still JUNK.TXT.
const std::string kChatF1 = h1("無題", "名無し");
const std::string kChatF2 = sjis("<blockquote><pre>value だけ");
const std::string kChatF3 = sjis("です。</pre></blockquote>");
// A good value attribute and the word again: the attribute wins.
const std::string kChatG1 = h1("回答", "はなこ");
const std::string kChatG2 = sjis("<font value=\"0103091512\">投稿日：1/3</font>");
const std::string kChatG3 = sjis("<blockquote><pre>the value is 5");
const std::string kChatG4 = sjis("です。</pre></blockquote>");

std::string chat_log() {
  return join({kChatE1, kChatE2, kChatE3, kChatE4, kChatF1, kChatF2, kChatF3, kChatG1, kChatG2,
               kChatG3, kChatG4});
}

// A text file of a header whose last line is "<blockquote><pre>" and text:
// a line end after the last '>', then the body.
std::string after_pre(std::initializer_list<std::string> lines) {
  std::string post = join(lines);
  size_t pre = post.rfind("<pre>") + 5;
  return post.substr(0, pre) + "\r\n" + post.substr(pre);
}

void add_value_rows(std::vector<CutCase>& cases) {
  const std::string lst = lst_line("C2418203.TXT", sjis("たろう"), sjis("質問です")) +
                          lst_line("10309151.TXT", sjis("はなこ"), sjis("回答"));
  const std::string post_e = after_pre({kChatE1, kChatE2, kChatE3, kChatE4});
  const std::string post_g = after_pre({kChatG1, kChatG2, kChatG3, kChatG4}) + "\r\n";
  const std::string junk = after_pre({kChatF1, kChatF2, kChatF3});
  cases.push_back(
      {"StrayValueInFirstBodyLine",
       {"chat.log"},
       {{"chat.log", chat_log()}},
       {{"C2418203.TXT", post_e}, {"10309151.TXT", post_g}, {"JUNK.TXT", junk}, {"LST.TXT", lst}},
       banner() + file_header("chat.log") +
           listing("C2418203.TXT", sjis("たろう"), sjis("質問です")) +
           listing("10309151.TXT", sjis("はなこ"), sjis("回答")),
       0});

  // The debug lines show the fields finally taken: the date written out
  // for the first post, the value form's for the other two.
  cases.push_back(
      {"StrayValueDebugLines",
       {"-_", "chat.log"},
       {{"chat.log", chat_log()}},
       {{"C2418203.TXT", post_e}, {"10309151.TXT", post_g}, {"JUNK.TXT", junk}, {"LST.TXT", lst}},
       banner() + file_header("chat.log") +
           listing("C2418203.TXT", sjis("たろう"), sjis("質問です")) +
           sjis("title_str = 質問です\nname_str  = たろう\nmonth     = C\n"
                "temp_str  = 2418203\nmail_str  = \n\n") +
           sjis("title_str = 無題\nname_str  = 名無し\nmonth     = ") + std::string(1, '\0') +
           sjis("\ntemp_str  = け\nmail_str  = \n\n") +
           listing("10309151.TXT", sjis("はなこ"), sjis("回答")) +
           sjis("title_str = 回答\nname_str  = はなこ\nmonth     = 1\n"
                "temp_str  = 0309151\nmail_str  = \n\n") +
           "\n--DEBUG : writer_list_no = 0\n\n--DEBUG : writer_list\n\n",
       0});

  // Library pages: with no "<p>" in these headers, all of the header after
  // the name follows the rule, the date and the first body line with it.
  auto page = [](const std::string& title, std::initializer_list<std::string> header,
                 const std::string& body) {
    std::vector<std::string> lines(header);
    std::string rest;
    for (size_t i = 1; i < lines.size(); ++i) rest += "\r\n" + lines[i];
    return page_top(title) + lines[0] + "\r\n<hr>" + rest + "\r\n" + body + "\r\n";
  };
  cases.push_back(
      {"StrayValueInLibraryPages",
       {"-l", "chat.log"},
       {{"chat.log", chat_log()}},
       {{"C2418203.HTM", page("C2418203", {kChatE1, kChatE2, kChatE3}, kChatE4) + kPageFooter},
        {"10309151.HTM",
         page("10309151", {kChatG1, kChatG2, kChatG3}, kChatG4) + "\r\n" + kPageFooter},
        {"JUNK.TXT", kPageFooter + page("C2418203", {kChatF1, kChatF2}, kChatF3) + kPageFooter},
        {"LST.TXT", lst_line("C2418203.HTM", sjis("たろう"), sjis("質問です")) +
                        lst_line("10309151.HTM", sjis("はなこ"), sjis("回答"))}},
       banner() + file_header("chat.log") +
           listing("C2418203.HTM", sjis("たろう"), sjis("質問です")) +
           listing("10309151.HTM", sjis("はなこ"), sjis("回答")),
       0});
}

// --- Entities and a first body line on the date's line ----------------------

// The board showed "<b>" and "<ねこ>" as text, and links with "&amp;" in
// their address.
const std::string kEntH1 = sjis(
    "<hr><font size=+1><b>&lt;b&gt;太字&lt;/b&gt;の書き方</b></font>　投稿者：<b>&lt;ねこ&gt;</b>");
const std::string kEntH2 = h2("12月26日(日)10時00分00秒");
const std::string kEntBody1 =
    sjis("リンク：<a href=\"x.cgi?a=1&amp;b=2\">例</a> &amp; &quot;引用&quot;");
const std::string kEntBody2 = sjis("&lt;hr&gt;は罫線です<p>");
// Date and first body line on one line, no "<p>" anywhere.
const std::string kNoP1 = sjis(
    "<hr><font size=+1><b>はじめまして</b></font>　投稿者：<b>たろう</b> "
    "投稿日：12月25日(土)09時00分00秒<blockquote><pre>はじめまして、たろうです。");
const std::string kNoP2 = sjis("よろしく</pre></blockquote>");

std::string entity_log() {
  return join({kEntH1, kEntH2, kEntBody1, kEntBody2, kNoP1, kNoP2});
}

void add_entity_rows(std::vector<CutCase>& cases) {
  const std::string ent_title = sjis("&lt;b&gt;太字&lt;/b&gt;の書き方");
  const std::string ent_name = sjis("&lt;ねこ&gt;");
  auto listed = [&](const std::string& ext) {
    return listing("C2610000" + ext, ent_name, ent_title) +
           listing("C2509000" + ext, sjis("たろう"), sjis("はじめまして"));
  };
  auto lst = [&](const std::string& ext) {
    return lst_line("C2610000" + ext, ent_name, ent_title) +
           lst_line("C2509000" + ext, sjis("たろう"), sjis("はじめまして"));
  };

  // Text mode decodes the four entities, in the header and the body, but
  // not inside a tag.
  cases.push_back(
      {"EntitiesInTextMode",
       {"ent.log"},
       {{"ent.log", entity_log()}},
       {{"C2610000.TXT",
         join({sjis("<hr><font size=+1><b><b>太字</b>の書き方</b></font>　投稿者：<b><ねこ></b>"),
               kEntH2, sjis("リンク：<a href=\"x.cgi?a=1&amp;b=2\">例</a> & \"引用\""),
               sjis("<hr>は罫線です<p>")})},
        {"C2509000.TXT", after_pre({kNoP1, kNoP2}) + "\r\n"},
        {"JUNK.TXT", ""},
        {"LST.TXT", lst(".TXT")}},
       banner() + file_header("ent.log") + listed(".TXT"),
       0});

  // Library pages keep them as the board wrote them; a header without "<p>"
  // keeps its text after the name, after the rule.
  const size_t name_end = kNoP1.find("</b> ") + 5;
  cases.push_back({"EntitiesInLibraryPages",
                   {"-l", "ent.log"},
                   {{"ent.log", entity_log()}},
                   {{"C2610000.HTM", page_top("C2610000") + kEntH1 + "\r\n<hr>\r\n" + kEntBody1 +
                                         "<br>" + kEntBody2 + "\r\n" + kPageFooter},
                    {"C2509000.HTM", page_top("C2509000") + kNoP1.substr(0, name_end) + "\r\n<hr>" +
                                         join({kNoP1.substr(name_end), kNoP2, ""}) + kPageFooter},
                    {"JUNK.TXT", kPageFooter},
                    {"LST.TXT", lst(".HTM")}},
                   banner() + file_header("ent.log") + listed(".HTM"),
                   0});
}

std::vector<CutCase> Cases() {
  std::vector<CutCase> cases;
  add_comment_cut_rows(cases);
  add_value_rows(cases);
  add_entity_rows(cases);
  return cases;
}

class RealLogTest : public ::testing::TestWithParam<CutCase> {};

TEST_P(RealLogTest, InMemory) {
  expect_outcome(GetParam(), run_in_memory(GetParam().args, GetParam().inputs));
}

TEST_P(RealLogTest, Binary) {
  expect_outcome(GetParam(), run_binary(GetParam().args, GetParam().inputs));
}

INSTANTIATE_TEST_SUITE_P(Shapes, RealLogTest, ::testing::ValuesIn(Cases()),
                         [](const auto& row) { return row.param.name; });

}  // namespace
}  // namespace vantelle::test
