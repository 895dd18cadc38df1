// The tool's own texts that are not plain ASCII, as Shift-JIS bytes. Each
// carries its text in a comment.
#pragma once

#include <string_view>

#include "platform/text_codec.h"

namespace vantelle {

// "\n  入力ファイル   : "
inline constexpr char kInputFileLabel[] =
    "\n  \x93\xfc\x97\xcd\x83t\x83@\x83"
    "C\x83\x8b   : ";
// "\n  出力ファイル   : \n"
inline constexpr char kOutputFileLabel[] =
    "\n  \x8fo\x97\xcd\x83t\x83@\x83"
    "C\x83\x8b   : \n";
// The end of the input file's console line: the encoding it is read in
// when that is not Shift-JIS.
inline std::string_view encoding_note(TextEncoding encoding) {
  switch (encoding) {
    case TextEncoding::kUtf8:
      return " (UTF-8)";
    case TextEncoding::kEucJp:
      return " (EUC-JP)";
    case TextEncoding::kCp932:
      break;
  }
  return "";
}
// " さん [ "
inline constexpr char kSanOpen[] = " \x82\xb3\x82\xf1 [ ";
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
// "\n  option : -l  図書館用 HTML 切り出しモードにする\n"
// "           -c  図書館用感想カット機能をオンにする\n"
// "           -d  作者別ディレクトリ出力にする(writer.lstファイルが必要)\n"
// "           -u  出力ファイルを UTF-8 にする\n"
inline constexpr char kOptionHelp[] =
    "\n  option : -l  \x90}\x8f\x91\x8a\xd9\x97p HTML "
    "\x90\xd8\x82\xe8\x8fo\x82\xb5\x83\x82\x81[\x83h\x82\xc9\x82\xb7\x82\xe9\n"
    "           -c  \x90}\x8f\x91\x8a\xd9\x97p\x8a\xb4\x91z\x83J\x83"
    "b\x83g\x8b@"
    "\x94\\\x82\xf0\x83I\x83\x93\x82\xc9\x82\xb7\x82\xe9\n"
    "           -d  \x8d\xec\x8e\xd2\x95\xca\x83"
    "f\x83"
    "B\x83\x8c\x83N\x83g\x83\x8a"
    "\x8fo\x97\xcd\x82\xc9\x82\xb7\x82\xe9(writer.lst\x83t\x83@\x83"
    "C\x83\x8b"
    "\x82\xaa\x95K\x97v)\n"
    "           -u  \x8fo\x97\xcd\x83t\x83@\x83"
    "C\x83\x8b\x82\xf0 UTF-8 \x82\xc9\x82\xb7\x82\xe9\n";
// "\n\nこのプログラムには隠しオプションはありません\n\n\n"
inline constexpr char kNoHiddenOptions[] =
    "\n\n\x82\xb1\x82\xcc\x83v\x83\x8d\x83O\x83\x89\x83\x80\x82\xc9\x82\xcd\x89"
    "B"
    "\x82\xb5\x83I\x83v\x83V\x83\x87\x83\x93\x82\xcd\x82\xa0\x82\xe8\x82\xdc\x82\xb9"
    "\x82\xf1\n\n\n";

}  // namespace vantelle
