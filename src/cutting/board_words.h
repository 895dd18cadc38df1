// The words of the board's logs that the cutting code looks for, as
// Shift-JIS bytes. Each carries its text in a comment.
#pragma once

namespace vantelle {

// "投稿者": a line holding it is a header line
inline constexpr char kPostedBy[] =
    "\x93\x8a\x8d"
    "e\x8e\xd2";
// "投稿日": so is one holding it (boards that indent their date line)
inline constexpr char kPostedOn[] =
    "\x93\x8a\x8d"
    "e\x93\xfa";
// "月", "時", "分" and "秒" of the date written as MM月DD日(W)hh時mm分ss秒
// (or, with a year, YYYY/MM/DD(W)hh時mm分ss秒)
inline constexpr char kMonthKanji[] = "\x8c\x8e";
inline constexpr char kHourKanji[] = "\x8e\x9e";
inline constexpr char kMinuteKanji[] = "\x95\xaa";
inline constexpr char kSecondKanji[] =
    "\x95"
    "b";
// "（" and "）": full-width parentheses around a weekday
inline constexpr char kWideOpenParen[] =
    "\x81"
    "i";
inline constexpr char kWideCloseParen[] =
    "\x81"
    "j";
// "＝＝＝＋＋＋＝＝＝": the line that opens and closes a comment block
inline constexpr char kCommentSeparator[] =
    "\x81\x81\x81\x81\x81\x81\x81{\x81{\x81{\x81\x81\x81\x81\x81\x81";
}  // namespace vantelle
