// Small logs of boards of the same family that write their posts in other
// shapes, and what their cuts give: the fixtures of the family tests, for
// reuse in every encoding. The texts are UTF-8; sjis() makes the board's bytes.
#pragma once

#include <string>
#include <vector>

#include "support/cut_case.h"
#include "support/sjis.h"

namespace vantelle::test {

// One post of a family log: its header lines (from the "<hr>" line on) and
// its body lines, each ended by CR LF in the log, as UTF-8. A body line may
// hold CRs of its own.
struct FamilyPost {
  std::vector<std::string> header, body;
  std::string file, name, title;  // the post file's base name and its listing fields
};

inline std::string family_post_text(const FamilyPost& p) {
  return join(p.header) + join(p.body);
}

// A board that writes its tags in upper case, indents its date line with a
// full-width space, dates its posts with the year, puts an anchor and a
// comment of the post's number after the rule, and breaks its bodies with
// a CR alone. The second post is of a Monday, "(月)", and its writer's name
// holds markup.
inline const std::string kUpperCasePreamble =
    join({"<HTML><HEAD><TITLE>山の掲示板</TITLE></HEAD>", "<BODY>", "<H1>山の掲示板</H1>"});
inline const FamilyPost kUpperCasePost1 = {
    {"<HR>", "<A name=\"2\"></A>", "<!-- 2 -->",
     "<FONT size=\"+1\" color=\"#fffffe\"><B>秋の尾根</B></FONT>",
     "　投稿者：<B><A href=\"mailto:hana@example.jp\">花子</A></B>",
     "　<FONT size=\"-1\">投稿日：2000/09/03(日)21時00分00秒</FONT>", "<BLOCKQUOTE>", "<PRE>"},
    {"尾根の紅葉がきれいでした。\r写真は後ほど。\r", "</PRE>", "</BLOCKQUOTE>"},
    "90321000",
    "花子",
    "秋の尾根"};
inline const FamilyPost kUpperCasePost2 = {
    {"<HR>", "<A name=\"1\"></A>", "<!-- 1 -->",
     "<FONT size=\"+1\" color=\"#fffffe\"><B>月曜の朝</B></FONT>",
     "　投稿者：<B><A href=\"mailto:kage@example.jp\"><SMALL>月</SMALL>影</A></B>",
     "　<FONT size=\"-1\">投稿日：2000/09/04(月)07時05分30秒</FONT>", "<BLOCKQUOTE>", "<PRE>"},
    {"始発で登りました。\r\r山頂は霧でした。", "</PRE>", "</BLOCKQUOTE>"},
    "90407053",
    "月影",
    "月曜の朝"};
inline const std::string kUpperCaseTrailer = join({"<HR>", "</BODY></HTML>"});

inline std::string upper_case_board_utf8() {
  return kUpperCasePreamble + family_post_text(kUpperCasePost1) +
         family_post_text(kUpperCasePost2) + kUpperCaseTrailer;
}
// The same board as it writes it, in Shift-JIS.
inline std::string upper_case_board() {
  return sjis(upper_case_board_utf8());
}

// A board of the lower-case shape whose titles and names hold markup: a
// title in a coloured font, a name in a mail link with a <small> part, a
// name left empty ("<b></b>"), and a Monday with a year.
inline const FamilyPost kMarkupPost1 = {
    {"<hr><font size=+1><b><font color=\"#ff0000\">赤い</font>屋根</b></font>　投稿者：<b><a "
     "href=\"mailto:shiba@example.jp\"><small>しば</small>いぬ</a></b>",
     "<font size=-1>　投稿日：2000/09/11(月)08時30分00秒</font><p>"},
    {"<blockquote><pre>", "はじめまして。", "よろしく。</pre><p>", "</blockquote>"},
    "91108300",
    "しばいぬ",
    "赤い屋根"};
inline const FamilyPost kMarkupPost2 = {
    {"<hr><font size=+1><b>名無しです</b></font>　投稿者：<b></b>",
     "<font size=-1>　投稿日：09月12日(火)10時00分00秒</font><p>"},
    {"<blockquote>", "名前を忘れました。<p>", "</blockquote>"},
    "91210000",
    "",
    "名無しです"};

inline std::string markup_board_utf8() {
  return family_post_text(kMarkupPost1) + family_post_text(kMarkupPost2);
}
inline std::string markup_board() {
  return sjis(markup_board_utf8());
}

}  // namespace vantelle::test
