// The words of the board's logs that the cutting code looks for, as
// Shift-JIS bytes. Each carries its text in a comment.
#pragma once

namespace vantelle {

// "投稿者": a line holding it is a header line
inline constexpr char kPostedBy[] =
    "\x93\x8a\x8d"
    "e\x8e\xd2";
// "月" and "秒" of the date written as MM月DD日(W)hh時mm分ss秒
inline constexpr char kMonthKanji[] = "\x8c\x8e";
inline constexpr char kSecondKanji[] =
    "\x95"
    "b";
// "＝＝＝＋＋＋＝＝＝": the line that opens and closes a comment block
inline constexpr char kCommentSeparator[] =
    "\x81\x81\x81\x81\x81\x81\x81{\x81{\x81{\x81\x81\x81\x81\x81\x81";
}  // namespace vantelle
