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

TEST(SwitchSuffixTest, ReadsTheSuffixAfterTheLetter) {
  struct Case {
    std::string arg;
    size_t pos;
    int want;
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
    if (c.want == kPositive) {
      EXPECT_GT(got, 0) << c.arg;
    } else {
      EXPECT_EQ(got, c.want) << c.arg;
    }
    EXPECT_EQ(pos, c.pos_after) << c.arg;
  }
}

TEST(ApplySwitchTest, TogglesClearsOrSetsTheBit) {
  struct Case {
    uint16_t before;
    std::string arg;
    uint16_t bit;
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
  return std::string("<hr>\r\n<b>T</b><b>N</b> value=\"") + month_digits +
         "24153045\">\r\nbody\r\n";
}

std::string listed(const std::string& path) {
  return test::listing(path, "N", "T");
}

std::string warning(char c) {
  return std::string("warning : '") + c + "' option not defined.\n";
}

const std::string kWriterDump = "\n--DEBUG : writer_list_no = 0\n\n--DEBUG : writer_list\n\n";
const std::string kHidden = sjis("\n\nこのプログラムには隠しオプションはありません\n\n\n");
const std::string kOpenError = "in_file open error !!\n";

struct RunCase {
  const char* name;
  std::vector<std::string> args;  // after the program's path
  std::string console;
  int status;
  std::vector<std::string> made = {};  // post files the run must create
  uint16_t flags_after = 0;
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
      {"-lx", {"-lx", "a.log"}, banner() + warning('x') + a_htm, 0, {"C2415304.HTM"}, OPT_LIBRARY},
      {"double-byte letter",
       {sjis("-あ")},
       banner() + warning('\x82') + warning('\xa0') + usage(),
       2},
      // "-" alone is an empty option argument, not a file.
      {"-", {"-"}, banner() + usage(), 2},
      {"- file", {"-", "a.log"}, banner() + a_txt, 0, {"C2415304.TXT"}},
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
    host.files["/x"] = log_with_month("12");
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

}  // namespace
}  // namespace vantelle
