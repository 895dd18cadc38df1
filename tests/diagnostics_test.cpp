// What the tool says besides its files, in-process on the in-memory host:
// control bytes of log text on a terminal, a console that cannot be
// written, and the hint at another encoding behind "no post found".
#include <gtest/gtest.h>

#include "cutting/run_state.h"
#include "driver/command_line.h"
#include "encoding/encoding_hint.h"
#include "platform/host.h"
#include "support/cut_case.h"
#include "support/memory_host.h"
#include "support/sjis.h"

namespace vantelle::test {
namespace {

TEST(ShowControls, ShowsControlBytesAsCaretLetters) {
  struct Case {
    std::string in, out;
  };
  const Case cases[] = {
      {"\x1b]2;PWNED\x07\x1b[2J", "^[]2;PWNED^G^[[2J"},
      {std::string("a\0b", 3), "a^@b"},
      {"\t\r\x7f", "^I^M^?"},
      {"line\n", "line\n"},  // the line end stays
      {sjis("森野 ｶﾅ"), sjis("森野 ｶﾅ")},
  };
  for (const Case& c : cases) EXPECT_EQ(show_controls(c.in), c.out) << c.in;
}

TEST(NoPostHint, NamesUtf8AndEucJpThatWereNotReadAsSuch) {
  struct Case {
    std::string bytes;
    bool whole;
    NoPostHint want;
  };
  const Case cases[] = {
      {"<b>雪の日</b>\xFF", true, NoPostHint::kUtf8},   // damaged UTF-8
      {"<b>雪</b>\xFF\xFE", true, NoPostHint::kPlain},  // as much broken as UTF-8
      {"<b>\xC0\xE3</b>\xCB\xDC\xCA\xB8", true, NoPostHint::kEucJp},
      {sjis("<b>雪の日</b>　投稿者：森野"), true, NoPostHint::kPlain},
      {"plain ASCII", true, NoPostHint::kPlain},
      {"", true, NoPostHint::kPlain},
      {"\x7f"
       "ELF\xff\xfe\x80",
       true, NoPostHint::kPlain},
  };
  for (const Case& c : cases) EXPECT_EQ(no_post_hint(c.bytes, c.whole), c.want) << c.bytes;
}

const std::string kHostileLog = sjis(
    "<hr><b>\x1b]2;PWNED\x07\x1b[2J</b>　投稿者：<b>森\x1b[31m野</b>\r\n"
    "<font>投稿日：12月24日(木)15時30分45秒</font><p>\r\n本文\r\n");

struct Outcome {
  int status;
  std::string console, errors;
  FileMap files;
};

Outcome run_on(MemoryHost& host, const std::vector<std::string>& args) {
  RunState st(host);
  std::vector<std::string> argv = {"vantelle"};
  argv.insert(argv.end(), args.begin(), args.end());
  int status = run_vantelle(st, argv);
  return {status, host.console, host.errors, host.files};
}

// On a terminal, log text and WRITER.LST show their control bytes as ^X;
// the tool's own line ends, names from the host and every file stay as
// they are. Redirected, the console keeps the bytes.
TEST(TerminalConsole, LogTextCannotDriveTheTerminal) {
  const std::string in_name = "a\x1b.log";
  for (bool terminal : {false, true}) {
    SCOPED_TRACE(terminal);
    MemoryHost host;
    host.terminal = terminal;
    host.files[in_name] = kHostileLog;
    host.files["WRITER.LST"] = "x\x1by:nobody\r\n";
    Outcome r = run_on(host, {"-_", in_name});
    const std::string title = terminal ? "^[]2;PWNED^G^[[2J" : "\x1b]2;PWNED\x07\x1b[2J";
    const std::string name = terminal ? sjis("森^[[31m野") : sjis("森\x1b[31m野");
    const std::string code = terminal ? "x^[y" : "x\x1by";
    EXPECT_NE(r.console.find(file_header(in_name) + listing("C2415304.TXT", name, title) +
                             "title_str = " + title + "\n"),
              std::string::npos)
        << r.console;
    EXPECT_NE(r.console.find("          [" + code + "][nobody]\n"), std::string::npos);
    EXPECT_EQ(r.files.at("C2415304.TXT"), kHostileLog + "\r\n");
    EXPECT_EQ(r.status, 0);
  }
}

// A console that fails makes the status 1 once every file is cut; one whose
// reader went away (a closed pipe) just stops taking text.
TEST(FailingConsole, FailureIsNamedAndTheFilesAreCutAnyway) {
  MemoryHost clean_host;
  clean_host.files["a.log"] = kHostileLog;
  Outcome clean = run_on(clean_host, {"a.log"});
  struct Row {
    const char* name;
    std::string fault;
    int status;
    std::string errors;
  };
  const Row rows[] = {
      {"disk full", "No space left on device", 1,
       "vantelle: standard output: No space left on device\n"},
      {"closed pipe", "", 0, ""},
  };
  for (const Row& row : rows) {
    for (size_t capacity : {size_t{0}, size_t{30}}) {
      SCOPED_TRACE(std::string(row.name) + " after " + std::to_string(capacity));
      MemoryHost host;
      host.files["a.log"] = kHostileLog;
      host.console_capacity = capacity;
      host.console_fault = row.fault;
      Outcome r = run_on(host, {"a.log"});
      EXPECT_EQ(r.status, row.status);
      EXPECT_EQ(r.errors, row.errors);
      EXPECT_EQ(r.console, clean.console.substr(0, capacity));
      EXPECT_EQ(r.files, clean.files);
    }
  }
}

// A failing console does not hide that nothing was cut.
TEST(FailingConsole, NothingCutStaysStatusTwo) {
  MemoryHost host;
  host.console_capacity = 0;
  Outcome r = run_on(host, {"none.log"});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.errors,
            "vantelle: none.log: No such file or directory\n"
            "vantelle: standard output: No space left on device\n");
}

}  // namespace
}  // namespace vantelle::test
