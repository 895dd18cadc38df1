// Tests for the command line: switch suffixes, switch letters applied from
// left to right, file arguments, and the console text and exit status of
// whole runs on the in-memory host.
#include "driver/command_line.h"

#include <gtest/gtest.h>

#include <climits>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "cutting/run_state.h"
#include "driver/arguments.h"
#include "support/cut_case.h"
#include "support/memory_host.h"
#include "support/sjis.h"

namespace vantelle {
namespace {

using test::banner;
using test::file_header;
using test::sjis;
using test::usage;

// Marks a suffix whose value is only required to be positive.
constexpr int kPositive = INT_MIN;

// Three kinds of result are held apart: -1 when no suffix follows the letter, 0 for "-" or digits
// worth zero, and a positive value for "+" or other digits. A sign is a whole suffix by itself, so
// "-l+5" gives 1 and leaves the '5' unread.
TEST(SwitchSuffixTest, ReadsTheSuffixAfterTheLetter) {
  struct Case {
    std::string arg;
    // Index of the switch letter on entry, which is not always 1: in "-lc-" the 'c' is at 2.
    size_t pos;
    int want;
    // Index of the last byte used, not of the one after it. "-l123c" starts at 1 and ends at 4, on
    // the '3', so a walk that steps on by one meets 'c' next. Without a suffix it stays on the
    // letter.
    size_t pos_after;
  };
  const Case cases[] = {
      {"-l", 1, -1, 1},
      {"-lx", 1, -1, 1},
      {"-l_", 1, -1, 1},
      {"-l+", 1, 1, 2},
      {"-l-", 1, 0, 2},
      {"-l+5", 1, 1, 2},
      {"-l0", 1, 0, 2},
      {"-l7c", 1, 7, 2},
      {"-l123c", 1, 123, 4},
      {"-l000", 1, 0, 4},
      {"-l0007", 1, 7, 5},
      {"-lc-", 2, 0, 3},
      {"-lc", 2, -1, 2},
      // A full-width digit is no digit.
      {"-l\x82\x4f", 1, -1, 1},
      // No 16-bit (or 32-bit) wrap to zero.
      {"-l65536", 1, 65536, 6},
      {"-l4294967296", 1, kPositive, 11},
      {"-l99999999999", 1, kPositive, 12},
  };
  for (const Case& c : cases) {
    size_t pos = c.pos;
    int got = switch_suffix(c.arg, &pos);
    // Digits too large for an int have no exact value to expect, only the rule that they must not
    // turn into 0 or -1. The position check below still requires every digit to be consumed.
    if (c.want == kPositive) {
      EXPECT_GT(got, 0) << c.arg;
    } else {
      EXPECT_EQ(got, c.want) << c.arg;
    }
    EXPECT_EQ(pos, c.pos_after) << c.arg;
  }
}

// A bare letter flips the bit, a zero or '-' suffix clears it and any other suffix sets it
// whatever it was before. Bits other than the one passed must survive, as OPT_DEBUG does in the
// "-c" case.
TEST(ApplySwitchTest, TogglesClearsOrSetsTheBit) {
  struct Case {
    uint16_t before;
    std::string arg;
    uint16_t bit;
    // The whole flag word, so a change to an unrelated bit fails the case too.
    uint16_t after;
    size_t pos_after;
  };
  const Case cases[] = {
      {0, "-l", OPT_LIBRARY, OPT_LIBRARY, 1},
      {OPT_LIBRARY, "-l", OPT_LIBRARY, 0, 1},
      {OPT_LIBRARY | OPT_COMMENT_CUT, "-l-", OPT_LIBRARY, OPT_COMMENT_CUT, 2},
      {OPT_LIBRARY, "-l0", OPT_LIBRARY, 0, 2},
      {OPT_LIBRARY, "-l000", OPT_LIBRARY, 0, 4},
      {0, "-l0", OPT_LIBRARY, 0, 2},
      {0, "-l+", OPT_LIBRARY, OPT_LIBRARY, 2},
      {OPT_LIBRARY, "-l+", OPT_LIBRARY, OPT_LIBRARY, 2},
      {0, "-l7", OPT_LIBRARY, OPT_LIBRARY, 2},
      {0, "-l65536", OPT_LIBRARY, OPT_LIBRARY, 6},
      {OPT_DEBUG, "-c", OPT_COMMENT_CUT, OPT_DEBUG | OPT_COMMENT_CUT, 1},
      {0, "-d99999999999", OPT_WRITER_DIRS, OPT_WRITER_DIRS, 12},
  };
  for (const Case& c : cases) {
    MemoryHost host;
    RunState st(host);
    st.opt_flags = c.before;
    size_t pos = 1;
    apply_switch(st, c.arg, &pos, c.bit);
    EXPECT_EQ(st.opt_flags, c.after) << c.arg << " from " << c.before;
    EXPECT_EQ(pos, c.pos_after) << c.arg;
  }
}

// A log of one dated post; its post file is <month>2415304.TXT (or .HTM).
std::string log_with_month(const char* month_digits) {
  // "12" gives the digits 1224153045: the month becomes the 'C' of C2415304, the next seven digits
  // follow as they are, and the final 5 is not part of the name.
  return std::string("<hr>\r\n<b>T</b><b>N</b> value=\"") + month_digits +
         "24153045\">\r\nbody\r\n";
}

std::string listed(const std::string& path) {
  return test::listing(path, "N", "T");
}

// Takes a single byte, so a double-byte letter is expected as two warnings, one for 0x82 and one
// for 0xA0.
std::string warning(char c) {
  return std::string("warning : '") + c + "' option not defined.\n";
}

// The count is 0 because no case puts a WRITER.LST on the host. The dump comes after the output of
// all files, even when "-_" stands first, and before any usage text.
const std::string kWriterDump = "\n--DEBUG : writer_list_no = 0\n\n--DEBUG : writer_list\n\n";
// Expected after the usage text only where one argument holding "-_" is the whole command line;
// "-_" with a second argument gives the usage text without it.
const std::string kHidden = sjis("\n\nこのプログラムには隠しオプションはありません\n\n\n");
const std::string kOpenError = "in_file open error !!\n";

struct RunCase {
  const char* name;
  std::vector<std::string> args;  // after the program's path
  std::string console;
  // In these cases 0 means that every file argument worked, 1 that some file matched but an
  // argument or a file failed, and 2 that no argument matched a file.
  int status;
  // Only the presence of these files is checked, not their contents, and an extra file goes
  // unnoticed.
  std::vector<std::string> made = {};  // post files the run must create
  // Compared in every case, so the default demands that no flag is left set. After "-l a.log -l
  // b.log" it is 0, as the second "-l" undoes the first.
  uint16_t flags_after = 0;
  // Paths the host refuses to open, for input (bad.dat) as well as for output (C2415304.TXT).
  std::set<std::string> fail_open = {};
  std::string argv0 = "vantelle";
};

TEST(RunVantelleTest, CommandLines) {
  const std::string a = file_header("a.log"), b = file_header("b.log");
  const std::string a_txt = a + listed("C2415304.TXT"), a_htm = a + listed("C2415304.HTM");
  const RunCase cases[] = {
      {"no arguments", {}, banner() + usage(), 2},
      {"program path", {}, banner() + usage(), 2, {}, 0, {}, "/opt/bin/vantelle.exe"},
      // Switches hold for the files after them; a second -l toggles back.
      {"-l a -l b",
       {"-l", "a.log", "-l", "b.log"},
       banner() + a_htm + b + listed("B2415304.TXT"),
       0,
       {"C2415304.HTM", "B2415304.TXT"}},
      {"file then -l", {"a.log", "-l"}, banner() + a_txt, 0, {"C2415304.TXT"}, OPT_LIBRARY},
      {"-L", {"-L", "a.log"}, banner() + a_htm, 0, {"C2415304.HTM"}, OPT_LIBRARY},
      {"-l+ -l+", {"-l+", "-l+", "a.log"}, banner() + a_htm, 0, {"C2415304.HTM"}, OPT_LIBRARY},
      {"-l -l0", {"-l", "-l0", "a.log"}, banner() + a_txt, 0, {"C2415304.TXT"}},
      {"-l -l-", {"-l", "-l-", "a.log"}, banner() + a_txt, 0, {"C2415304.TXT"}},
      {"-l -l000", {"-l", "-l000", "a.log"}, banner() + a_txt, 0, {"C2415304.TXT"}},
      {"-l7", {"-l7", "a.log"}, banner() + a_htm, 0, {"C2415304.HTM"}, OPT_LIBRARY},
      {"-l65536", {"-l65536", "a.log"}, banner() + a_htm, 0, {"C2415304.HTM"}, OPT_LIBRARY},
      {"-l99999999999",
       {"-l99999999999", "a.log"},
       banner() + a_htm,
       0,
       {"C2415304.HTM"},
       OPT_LIBRARY},
      {"several switches in one",
       {"-lc-d1"},
       banner() + usage(),
       2,
       {},
       OPT_LIBRARY | OPT_WRITER_DIRS},
      // Unknown letters warn and the walk goes on.
      {"-x", {"-x"}, banner() + warning('x') + usage(), 2},
      // ... and make a status of 0 into 1.
      {"-lx", {"-lx", "a.log"}, banner() + warning('x') + a_htm, 1, {"C2415304.HTM"}, OPT_LIBRARY},
      {"double-byte letter",
       {sjis("-あ")},
       banner() + warning('\x82') + warning('\xa0') + usage(),
       2},
      // On this host an argument starting with '/' is a path.
      {"/path", {"/x"}, banner() + file_header("/x") + listed("C2415304.TXT"), 0, {"C2415304.TXT"}},
      // ... which matches no file here.
      {"/l is no switch", {"/l", "a.log"}, banner() + a_txt, 1, {"C2415304.TXT"}},
      // Debug mode.
      {"-_ alone", {"-_"}, banner() + kWriterDump + usage() + kHidden, 2, {}, OPT_DEBUG},
      {"-_l", {"-_l"}, banner() + kWriterDump + usage() + kHidden, 2, {}, OPT_DEBUG | OPT_LIBRARY},
      {"-_+", {"-_+"}, banner() + warning('+') + kWriterDump + usage() + kHidden, 2, {}, OPT_DEBUG},
      {"-_- does not clear",
       {"-_", "-_-"},
       banner() + warning('-') + kWriterDump + usage(),
       2,
       {},
       OPT_DEBUG},
      {"file -_", {"a.log", "-_"}, banner() + a_txt + kWriterDump, 0, {"C2415304.TXT"}, OPT_DEBUG},
      {"-_ unopenable",
       {"-_", "bad.dat"},
       banner() + file_header("bad.dat") + kOpenError + kWriterDump + usage(),
       1,
       {},
       OPT_DEBUG,
       {"bad.dat"}},
      {"-_ no match", {"-_", "missing.log"}, banner() + kWriterDump + usage(), 2, {}, OPT_DEBUG},
      // File arguments and the exit status.
      {"wildcard",
       {"*.log"},
       banner() + a_txt + b + listed("B2415304.TXT"),
       0,
       {"C2415304.TXT", "B2415304.TXT"}},
      {"no match", {"*.txt", "missing.log"}, banner() + usage(), 2},
      {"unopenable",
       {"bad.dat"},
       banner() + file_header("bad.dat") + kOpenError + usage(),
       1,
       {},
       0,
       {"bad.dat"}},
      {"one good, one unopenable",
       {"a.log", "bad.dat"},
       banner() + a_txt + file_header("bad.dat") + kOpenError,
       1,
       {"C2415304.TXT"},
       0,
       {"bad.dat"}},
      {"post file not created",
       {"a.log"},
       banner() + a + "out_file open error !!\n" + usage(),
       1,
       {},
       0,
       {"C2415304.TXT"}},
  };
  for (const RunCase& c : cases) {
    MemoryHost host;
    host.files["a.log"] = log_with_month("12");
    host.files["b.log"] = log_with_month("11");
    host.files["bad.dat"] = log_with_month("10");
    host.files["x"] = log_with_month("12");  // "/x" from the root
    host.fail_open = c.fail_open;
    RunState st(host);
    std::vector<std::string> args = {c.argv0};
    args.insert(args.end(), c.args.begin(), c.args.end());
    EXPECT_EQ(run_vantelle(st, args), c.status) << c.name;
    EXPECT_EQ(host.console, c.console) << c.name;
    EXPECT_EQ(st.opt_flags, c.flags_after) << c.name;
    for (const std::string& path : c.made)
      EXPECT_EQ(host.files.count(path), 1u) << c.name << " " << path;
  }
}

// The command line as read_command_line sorts it out, in one line: the
// run-wide options, then each argument as kind(text) ("S" switches, "M+" or
// "M-" a mode with its bit, "U" an unknown option, "F" a file, "I"
// standard input).
std::string sorted_out(const std::vector<std::string>& args) {
  MemoryHost host;
  std::vector<std::string> argv = {"vantelle"};
  argv.insert(argv.end(), args.begin(), args.end());
  CommandLine line = read_command_line(host, argv);
  std::string out = line.answer == Answer::kHelp      ? "help "
                    : line.answer == Answer::kVersion ? "version "
                                                      : "";
  if (line.quiet) out += "quiet ";
  if (line.output_dir) out += "out=" + *line.output_dir + " ";
  if (line.output_dir_missing) out += "out? ";
  for (const Argument& arg : line.arguments) {
    switch (arg.kind) {
      case ArgKind::kSwitches:
        out += "S";
        break;
      case ArgKind::kMode:
        out += std::string(arg.on ? "M+" : "M-") + std::to_string(arg.bit);
        break;
      case ArgKind::kUnknownOption:
        out += "U";
        break;
      case ArgKind::kFile:
        out += "F";
        break;
      case ArgKind::kStdin:
        out += "I";
        break;
    }
    out += "(" + arg.text + ") ";
  }
  return out;
}

TEST(ReadCommandLineTest, SortsOutTheArguments) {
  struct Case {
    std::vector<std::string> args;
    std::string want;
  };
  const Case cases[] = {
      {{"-lc", "a.log", "/x", ""}, "S(-lc) F(a.log) F(/x) F() "},
      // "--" ends the switches; "-" is standard input on either side of it.
      {{"-", "--", "-l", "--help", "-", "--"}, "I(-) F(-l) F(--help) I(-) F(--) "},
      // Modes set or clear; a mode option is its exact name.
      {{"--library", "--no-utf8", "--debug", "--no-reader"},
       "M+1(--library) M-8(--no-utf8) "
       "M+32768(--debug) M-32(--no-reader) "},
      {{"--lib", "--library=1", "--no-quiet", "--no-", "---", "--LIBRARY"},
       "U(--lib) U(--library=1) U(--no-quiet) U(--no-) U(---) U(--LIBRARY) "},
      // Options of the whole run, wherever they stand; the first of --help
      // and --version answers.
      {{"a.log", "--quiet", "--version", "--help"}, "version quiet F(a.log) "},
      {{"--output-dir", "out", "a.log"}, "out=out F(a.log) "},
      {{"--output-dir=out", "a.log", "--output-dir", "--help"}, "out=--help F(a.log) "},
      {{"--output-dir=a=b"}, "out=a=b "},
      {{"a.log", "--output-dir"}, "out? F(a.log) "},
      {{"--output-dir=", "a.log"}, "out? F(a.log) "},
      {{"--", "--output-dir=out", "--quiet"}, "F(--output-dir=out) F(--quiet) "},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(sorted_out(c.args), c.want) << c.args.front();
  }
}

// Each long option sets or clears its mode whatever it was, where a letter
// toggles; --no-debug clears what -_ cannot.
TEST(RunVantelleTest, LongOptionsSetAndClearTheirMode) {
  struct Mode {
    const char* name;
    uint16_t bit;
  };
  const Mode modes[] = {{"library", OPT_LIBRARY},
                        {"comment-cut", OPT_COMMENT_CUT},
                        {"writer-dirs", OPT_WRITER_DIRS},
                        {"utf8", OPT_UTF8},
                        {"index", OPT_INDEX},
                        {"reader", OPT_READER},
                        {"debug", OPT_DEBUG}};
  const uint16_t all = OPT_LIBRARY | OPT_COMMENT_CUT | OPT_WRITER_DIRS | OPT_UTF8 | OPT_INDEX |
                       OPT_READER | OPT_DEBUG;
  for (const Mode& mode : modes) {
    std::string on = std::string("--") + mode.name, off = std::string("--no-") + mode.name;
    struct Run {
      std::vector<std::string> args;
      uint16_t before, after;
    };
    for (const Run& run :
         {Run{{on}, 0, mode.bit}, Run{{on, on}, 0, mode.bit},
          Run{{off}, all, static_cast<uint16_t>(all & ~mode.bit)},
          Run{{off, off}, all, static_cast<uint16_t>(all & ~mode.bit)}, Run{{on, off}, 0, 0}}) {
      MemoryHost host;
      RunState st(host);
      st.opt_flags = run.before;
      std::vector<std::string> args = {"vantelle"};
      args.insert(args.end(), run.args.begin(), run.args.end());
      run_vantelle(st, args);
      EXPECT_EQ(st.opt_flags, run.after) << run.args.front() << " x" << run.args.size();
      EXPECT_EQ(host.errors.find("unknown"), std::string::npos) << host.errors;
    }
  }
}

// A mode holds for the files after it, like its letter.
TEST(RunVantelleTest, LongOptionsHoldForTheFilesAfterThem) {
  MemoryHost host;
  host.files["a.log"] = log_with_month("12");
  host.files["b.log"] = log_with_month("11");
  host.files["c.log"] = log_with_month("10");
  RunState st(host);
  EXPECT_EQ(
      run_vantelle(st, {"vantelle", "a.log", "-l", "--library", "b.log", "--no-library", "c.log"}),
      0);
  EXPECT_EQ(host.files.count("C2415304.TXT"), 1u);
  EXPECT_EQ(host.files.count("B2415304.HTM"), 1u);
  EXPECT_EQ(host.files.count("A2415304.TXT"), 1u);
}

// Unknown switch letters and long options say so on standard error, and
// make a status of 0 into 1 (a run that cut nothing stays at 2).
TEST(RunVantelleTest, UnknownSwitchesAndOptions) {
  const std::string a = file_header("a.log") + listed("C2415304.TXT");
  auto unknown = [](const std::string& what, const std::string& given) {
    return "vantelle: unknown " + what + " '" + given + "' (try --help)\n";
  };
  struct Case {
    std::vector<std::string> args;
    std::string console;
    std::string errors;
    int status;
  };
  const Case cases[] = {
      {{"-q", "a.log"}, banner() + warning('q') + a, unknown("switch", "q"), 1},
      {{"-cxc", "a.log"}, banner() + warning('x') + a, unknown("switch", "x"), 1},
      {{"-x"}, banner() + warning('x') + usage(), unknown("switch", "x"), 2},
      {{sjis("-あ"), "a.log"},
       banner() + warning('\x82') + warning('\xa0') + a,
       unknown("switch", "\\x82") + unknown("switch", "\\xa0"),
       1},
      // No console warning: a long option is no switch letters.
      {{"--frob", "a.log"}, banner() + a, unknown("option", "--frob"), 1},
      {{"a.log", "--no-quiet"}, banner() + a, unknown("option", "--no-quiet"), 1},
      {{"--library=yes"}, banner() + usage(), unknown("option", "--library=yes"), 2},
  };
  for (const Case& c : cases) {
    MemoryHost host;
    host.files["a.log"] = log_with_month("12");
    RunState st(host);
    std::vector<std::string> args = {"vantelle"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    EXPECT_EQ(run_vantelle(st, args), c.status) << c.args.front();
    EXPECT_EQ(host.console, c.console) << c.args.front();
    EXPECT_EQ(host.errors, c.errors) << c.args.front();
  }
}

// Standard input is cut as a log named "-", read through the same decoding
// as any file, with the modes in force where it stands.
TEST(StdinTest, IsCutAsALogNamedDash) {
  const std::string utf8_log = "<hr>\r\n<b>題</b><b>森</b> value=\"1224153045\">\r\n本文\r\n";
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string in;
    std::string console;
    std::string made;
  };
  const Case cases[] = {
      {"text",
       {"-"},
       log_with_month("12"),
       file_header("-") + listed("C2415304.TXT"),
       "C2415304.TXT"},
      {"library",
       {"-l", "--", "-"},
       log_with_month("12"),
       file_header("-") + listed("C2415304.HTM"),
       "C2415304.HTM"},
      {"UTF-8",
       {"-"},
       utf8_log,
       sjis("\n  入力ファイル   : - (UTF-8)\n  出力ファイル   : \n") +
           test::listing("C2415304.TXT", sjis("森"), sjis("題")),
       "C2415304.TXT"},
  };
  for (const Case& c : cases) {
    MemoryHost host;
    host.stdin_data = c.in;
    RunState st(host);
    std::vector<std::string> args = {"vantelle"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    EXPECT_EQ(run_vantelle(st, args), 0) << c.name;
    EXPECT_EQ(host.console, banner() + c.console) << c.name;
    EXPECT_EQ(host.files.count(c.made), 1u) << c.name;
    EXPECT_EQ(host.errors, "") << c.name;
  }
}

// A second "-" would find standard input read: it is passed over, named on
// standard error, and counts as an argument that found nothing.
TEST(StdinTest, IsReadOnce) {
  MemoryHost host;
  host.stdin_data = log_with_month("12");
  RunState st(host);
  EXPECT_EQ(run_vantelle(st, {"vantelle", "-", "-"}), 1);
  EXPECT_EQ(host.console, banner() + file_header("-") + listed("C2415304.TXT"));
  EXPECT_EQ(host.errors, "vantelle: -: standard input is read only once\n");
}

// --output-dir: the files named on the command line are found from where
// the run started, before the directory is made; everything named by the
// tool itself is in the directory.
TEST(OutputDirTest, FileArgumentsAreFoundWhereTheRunStarted) {
  MemoryHost host;
  host.files["a.log"] = log_with_month("12");
  host.files["logs/b.log"] = log_with_month("11");
  host.files["out/c.log"] = log_with_month("10");  // in the directory: not matched by *.log
  host.files["WRITER.LST"] = "top:N\r\n";          // not the run's list
  host.files["out/WRITER.LST"] = "mori:N\r\n";
  host.dirs = {"logs", "out"};
  RunState st(host);
  EXPECT_EQ(run_vantelle(st, {"vantelle", "-d", "*.log", "--output-dir", "out", "logs/*.log"}), 0);
  EXPECT_EQ(host.console, banner() + file_header("a.log") + listed("mori/C2415304.TXT") +
                              file_header("logs/b.log") + listed("mori/B2415304.TXT"));
  EXPECT_EQ(host.errors, "");
  EXPECT_EQ(host.cwd, "out");
  std::set<std::string> files;
  for (const auto& [path, data] : host.files) files.insert(path);
  EXPECT_EQ(files, (std::set<std::string>{"a.log", "logs/b.log", "out/c.log", "WRITER.LST",
                                          "out/WRITER.LST", "out/LST.TXT", "out/JUNK.TXT",
                                          "out/mori/C2415304.TXT", "out/mori/B2415304.TXT"}));
  EXPECT_EQ(host.files["out/LST.TXT"], test::lst_line("mori/C2415304.TXT", "N", "T") +
                                           test::lst_line("mori/B2415304.TXT", "N", "T"));
}

// The directory is made with the ones above it; the last --output-dir
// given counts, and the index pages go there too.
TEST(OutputDirTest, IsMadeWithTheDirectoriesAboveIt) {
  MemoryHost host;
  host.files["a.log"] = log_with_month("12");
  RunState st(host);
  EXPECT_EQ(run_vantelle(
                st, {"vantelle", "--output-dir=x", "-i", "a.log", "--output-dir", "out/2024/12"}),
            0);
  EXPECT_EQ(host.dirs, (std::set<std::string>{"out", "out/2024", "out/2024/12"}));
  EXPECT_EQ(host.files.count("out/2024/12/C2415304.TXT"), 1u);
  EXPECT_EQ(host.files.count("out/2024/12/INDEX.HTM"), 1u);
  EXPECT_EQ(host.files.count("out/2024/12/LST.TXT"), 1u);
}

// A directory that cannot be made or entered ends the run before anything
// is read or cut: the directory that failed and why, and status 2.
TEST(OutputDirTest, ThatCannotBeMadeEndsTheRun) {
  struct Case {
    std::vector<std::string> args;
    std::string errors;
  };
  const Case cases[] = {
      {{"--output-dir", "a.log", "a.log"}, "vantelle: a.log: File exists\n"},
      {{"--output-dir", "a.log/sub", "a.log"}, "vantelle: a.log: File exists\n"},
      {{"a.log", "--output-dir"},
       "vantelle: option '--output-dir' needs a directory (try --help)\n"},
  };
  for (const Case& c : cases) {
    MemoryHost host;
    host.files["a.log"] = log_with_month("12");
    host.files["WRITER.LST"] = "mori:N\r\n";
    RunState st(host);
    std::vector<std::string> args = {"vantelle"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    EXPECT_EQ(run_vantelle(st, args), 2) << c.args[1];
    EXPECT_EQ(host.console, banner()) << c.args[1];
    EXPECT_EQ(host.errors, c.errors) << c.args[1];
    EXPECT_EQ(host.files.size(), 2u) << c.args[1];
    EXPECT_EQ(host.calls(HostCall::kOpen), 0u) << c.args[1];
  }
}

}  // namespace
}  // namespace vantelle
