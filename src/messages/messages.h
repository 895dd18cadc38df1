// Every text the tool shows: the console texts (Shift-JIS bytes where they
// are not plain ASCII, each with its text in a comment) and the diagnostics
// on standard error, which have the form "vantelle: NAME: REASON".
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/host.h"
#include "text/chars.h"

namespace vantelle {

// Console texts.

inline constexpr char kBanner[] = "Vantelle  ver 1.20\n";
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
    case TextEncoding::kUtf16Le:
    case TextEncoding::kUtf16Be:
      return " (UTF-16)";
    case TextEncoding::kIso2022Jp:
      return " (ISO-2022-JP)";
    case TextEncoding::kCp932:
      break;
  }
  return "";
}
inline constexpr char kInFileOpenError[] = "in_file open error !!\n";
inline constexpr char kLstFileOpenError[] = "lst_file open error !!\n";
inline constexpr char kJunkFileOpenError[] = "junk_file open error !!\n";
inline constexpr char kOutFileOpenError[] = "out_file open error !!\n";
inline constexpr char kInFileReadError[] = "in_file read error !!\n";
// Follows the stream's name: "out_file", "lst_file" or "junk_file".
inline constexpr char kWriteError[] = " write error !!\n";
inline constexpr char kOutFile[] = "out_file";
inline constexpr char kLstFile[] = "lst_file";
inline constexpr char kJunkFile[] = "junk_file";

// "warning : 'x' option not defined.\n" around the letter.
inline constexpr char kWarningOpen[] = "warning : '";
inline constexpr char kWarningClose[] = "' option not defined.\n";

// "\n  usage  : NAME [option] file [option] file ..." around the name.
inline constexpr char kUsageOpen[] = "\n  usage  : ";
inline constexpr char kUsageClose[] = " [option] file [option] file ...";
// "\n  option : -l  図書館用 HTML 切り出しモードにする\n"
// "           -c  図書館用感想カット機能をオンにする\n"
// "           -d  作者別ディレクトリ出力にする(writer.lstファイルが必要)\n"
// "           -u  出力ファイルを UTF-8 にする\n"
// "           -i  目次ページ INDEX.HTM を作る\n"
// "           -r  今のブラウザで読みやすいページにする\n"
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
    "C\x83\x8b\x82\xf0 UTF-8 \x82\xc9\x82\xb7\x82\xe9\n"
    "           -i  \x96\xda\x8e\x9f\x83y\x81[\x83W INDEX.HTM \x82\xf0\x8d\xec\x82\xe9\n"
    "           -r  \x8d\xa1\x82\xcc\x83u\x83\x89\x83"
    "E\x83U\x82\xc5\x93\xc7\x82\xdd\x82\xe2\x82\xb7\x82\xa2\x83y\x81[\x83W\x82\xc9\x82\xb7\x82\xe9\n";
// What --help shows after the usage text: -_, the long options, the exit
// statuses and the manual page.
//            -_  デバッグ情報を表示する
//   long   : --library        -l と同じ
//            --comment-cut    -c と同じ
//            --writer-dirs    -d と同じ
//            --utf8           -u と同じ
//            --index          -i と同じ
//            --reader         -r と同じ
//            --debug          -_ と同じ
//            --no-NAME        NAME をオフにする (--no-library など)
//            --output-dir=DIR DIR に出力する (なければ作る)
//            --quiet          出力ファイルごとの行を表示しない
//            --help           この説明を表示する
//            --version        バージョンを表示する
//            --               これより後の引数はすべてファイル
//            -                標準入力を読む
//   status : 0    すべてのファイルを切り出した
//            1    失敗したファイルか、見つからないファイルか、未定義のオプションがあった
//            2    ファイルを一つも処理しなかった
//            130  中断された (Ctrl-C など)
//
//   See vantelle(1).
inline constexpr char kMoreHelp[] =
    "           -_  \x83"
    "f\x83o\x83"
    "b\x83O\x8f\xee\x95\xf1\x82\xf0\x95\\\x8e\xa6\x82\xb7\x82\xe9\n"
    "  long   : --library        -l \x82\xc6\x93\xaf\x82\xb6\n"
    "           --comment-cut    -c \x82\xc6\x93\xaf\x82\xb6\n"
    "           --writer-dirs    -d \x82\xc6\x93\xaf\x82\xb6\n"
    "           --utf8           -u \x82\xc6\x93\xaf\x82\xb6\n"
    "           --index          -i \x82\xc6\x93\xaf\x82\xb6\n"
    "           --reader         -r \x82\xc6\x93\xaf\x82\xb6\n"
    "           --debug          -_ \x82\xc6\x93\xaf\x82\xb6\n"
    "           --no-NAME        NAME \x82\xf0\x83I\x83t\x82\xc9\x82\xb7\x82\xe9 (--no-library \x82\xc8\x82\xc7)\n"
    "           --output-dir=DIR DIR \x82\xc9\x8fo\x97\xcd\x82\xb7\x82\xe9 (\x82\xc8\x82\xaf\x82\xea\x82\xce\x8d\xec\x82\xe9)\n"
    "           --quiet          \x8fo\x97\xcd\x83t\x83@\x83"
    "C\x83\x8b\x82\xb2\x82\xc6\x82\xcc\x8ds\x82\xf0\x95\\\x8e\xa6\x82\xb5\x82\xc8\x82\xa2\n"
    "           --help           \x82\xb1\x82\xcc\x90\xe0\x96\xbe\x82\xf0\x95\\\x8e\xa6\x82\xb7\x82\xe9\n"
    "           --version        \x83o\x81[\x83W\x83\x87\x83\x93\x82\xf0\x95\\\x8e\xa6\x82\xb7\x82\xe9\n"
    "           --               \x82\xb1\x82\xea\x82\xe6\x82\xe8\x8c\xe3\x82\xcc\x88\xf8\x90\x94\x82\xcd\x82\xb7\x82\xd7\x82\xc4\x83t\x83@\x83"
    "C\x83\x8b\n"
    "           -                \x95W\x8f\x80\x93\xfc\x97\xcd\x82\xf0\x93\xc7\x82\xde\n"
    "  status : 0    \x82\xb7\x82\xd7\x82\xc4\x82\xcc\x83t\x83@\x83"
    "C\x83\x8b\x82\xf0\x90\xd8\x82\xe8\x8fo\x82\xb5\x82\xbd\n"
    "           1    \x8e\xb8\x94s\x82\xb5\x82\xbd\x83t\x83@\x83"
    "C\x83\x8b\x82\xa9\x81"
    "A\x8c\xa9\x82\xc2\x82\xa9\x82\xe7\x82\xc8\x82\xa2\x83t\x83@\x83"
    "C\x83\x8b\x82\xa9\x81"
    "A\x96\xa2\x92\xe8\x8b`\x82\xcc\x83I\x83v\x83V\x83\x87\x83\x93\x82\xaa\x82\xa0\x82\xc1\x82\xbd\n"
    "           2    \x83t\x83@\x83"
    "C\x83\x8b\x82\xf0\x88\xea\x82\xc2\x82\xe0\x8f\x88\x97\x9d\x82\xb5\x82\xc8\x82\xa9\x82\xc1\x82\xbd\n"
    "           130  \x92\x86\x92"
    "f\x82\xb3\x82\xea\x82\xbd (Ctrl-C \x82\xc8\x82\xc7)\n"
    "\n"
    "  See vantelle(1).\n";
// "\n\nこのプログラムには隠しオプションはありません\n\n\n"
inline constexpr char kNoHiddenOptions[] =
    "\n\n\x82\xb1\x82\xcc\x83v\x83\x8d\x83O\x83\x89\x83\x80\x82\xc9\x82\xcd\x89"
    "B"
    "\x82\xb5\x83I\x83v\x83V\x83\x87\x83\x93\x82\xcd\x82\xa0\x82\xe8\x82\xdc\x82\xb9"
    "\x82\xf1\n\n\n";

// The debug lines of a header.
inline constexpr char kDebugTitle[] = "title_str = ";
inline constexpr char kDebugName[] = "name_str  = ";
inline constexpr char kDebugMonth[] = "month     = ";
inline constexpr char kDebugTemp[] = "temp_str  = ";
inline constexpr char kDebugMail[] = "mail_str  = ";

// The debug lines of the writer list.
inline constexpr char kDebugHitWriter[] = "--DEBUG : hit writer [";
inline constexpr char kDebugHitCode[] = "]  code [";
inline constexpr char kDebugMkdir[] = "--DEBUG : mkdir [";
inline constexpr char kDebugListCount[] = "\n--DEBUG : writer_list_no = ";
inline constexpr char kDebugListHead[] = "--DEBUG : writer_list\n";
inline constexpr char kDebugListRow[] = "          [";

// Diagnostics on standard error.

inline constexpr char kProgramName[] = "vantelle";
inline constexpr char kNoFileMatches[] = "no file matches";
inline constexpr char kNoPostFound[] = "no post found";
inline constexpr char kLooksLikeUtf8[] =
    "no post found (read as Shift-JIS, but the bytes look like damaged UTF-8)";
inline constexpr char kLooksLikeEucJp[] =
    "no post found (read as Shift-JIS, but the bytes look like EUC-JP)";
inline constexpr char kNoWriterList[] = "WRITER.LST not found; posts stay in the current directory";
inline constexpr char kEmptyWriterList[] =
    "WRITER.LST holds no row; posts stay in the current directory";
// After the list's name, when -d found no row for any post.
inline constexpr char kWriterListMayBeEucJp[] =
    "no post matched a row, and the list may be EUC-JP: save it as Shift-JIS or UTF-8";
// "code "CODE" refused: ..." around a WRITER.LST code.
inline constexpr char kRefusedCodeOpen[] = "code \"";
inline constexpr char kRefusedCodeClose[] =
    "\" refused: writer directories stay below the current directory";
inline constexpr char kStandardOutput[] = "standard output";
inline constexpr char kInterrupted[] = "interrupted";
// Why the cut of an input file stopped when memory ran out.
inline constexpr char kOutOfMemory[] = "Cannot allocate memory";
// Why a post file that would replace the input being read is not made.
inline constexpr char kIsTheInput[] = "is the input being read";
// "unknown switch 'x' (try --help)" and "unknown option '--x' (try --help)"
// around what was given.
inline constexpr char kUnknownSwitchOpen[] = "unknown switch '";
inline constexpr char kUnknownOptionOpen[] = "unknown option '";
inline constexpr char kTryHelpClose[] = "' (try --help)";
inline constexpr char kOutputDirNeedsValue[] =
    "option '--output-dir' needs a directory (try --help)";
// Why a second "-" is passed over.
inline constexpr char kStdinTaken[] = "standard input is read only once";
// Why an INDEX.HTM or THREAD.HTM is passed over: it lacks the generator line.
inline constexpr char kNotOwnPage[] = "not written by vantelle; left as it is";
// Why the index pages were not written: LST.TXT read again differs.
inline constexpr char kListingChanged[] = "changed while the index was written";
inline constexpr char kTooManyLines[] = "too many lines";
// -i without a file argument and without LST.TXT, on every host alike.
inline constexpr char kNoSuchFile[] = "No such file or directory";

// "N post files of an earlier run were replaced".
inline std::string replaced_files(size_t n) {
  return std::to_string(n) + (n == 1 ? " post file of an earlier run was replaced"
                                     : " post files of an earlier run were replaced");
}

// "N posts seen twice were kept once": posts that the run had cut already.
inline std::string posts_kept_once(size_t n) {
  return std::to_string(n) +
         (n == 1 ? " post seen twice was kept once" : " posts seen twice were kept once");
}

// "N more post files failed: " (the reason follows): the failures of one
// input file's post files that were not named one by one.
inline std::string more_failed_post_files(size_t n) {
  return std::to_string(n) + (n == 1 ? " more post file failed: " : " more post files failed: ");
}

// Writes "vantelle: NAME: REASON" to standard error.
inline void report(Host& host, Text name, Text reason) {
  if (reason.text.empty()) reason = "unknown error";  // a host that gave no reason
  host.error_write({kProgramName, ": ", name, ": ", reason});
}
// Writes "vantelle: TEXT", a diagnostic about the whole run.
inline void report(Host& host, Text text) {
  host.error_write({kProgramName, ": ", text});
}

}  // namespace vantelle
