// Whole runs of the command-line habits of today's tools, in-process on the
// in-memory host and as the built binary: "--", "-" (standard input from a
// file and from a pipe), long options, --output-dir with relative file
// arguments, --quiet and unknown switches.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "support/cut_case.h"
#include "support/sjis.h"

namespace vantelle::test {
namespace {

// A log of one dated post, whose post file is <month>2415304.TXT and holds
// the log with an empty line after it.
std::string log_of(const char* month) {
  return std::string("<hr>\r\n<b>T</b><b>N</b> value=\"") + month + "24153045\">\r\nbody\r\n";
}
std::string post_of(const char* month) {
  return log_of(month) + "\r\n";
}

std::string listed(const std::string& path) {
  return listing(path, "N", "T");
}
std::string lst(const std::vector<std::string>& paths) {
  std::string text;
  for (const std::string& path : paths) text += lst_line(path, "N", "T");
  return text;
}

struct StdinCase {
  CutCase run;
  StdinInput in = {};
};
void PrintTo(const StdinCase& c, std::ostream* os) {
  *os << c.run.name;
}

std::vector<StdinCase> Cases() {
  const std::string a = file_header("a.log") + listed("C2415304.TXT");
  std::vector<StdinCase> cases;

  // "--" ends the switches: "-l" and "--help" after it are files.
  cases.push_back({{"EndOfSwitches",
                    {"--", "-l", "--help"},
                    {{"-l", log_of("12")}, {"--help", log_of("11")}},
                    {{"C2415304.TXT", post_of("12")},
                     {"B2415304.TXT", post_of("11")},
                     {"LST.TXT", lst({"C2415304.TXT", "B2415304.TXT"})},
                     {"JUNK.TXT", ""}},
                    banner() + file_header("-l") + listed("C2415304.TXT") + file_header("--help") +
                        listed("B2415304.TXT")}});

  // "-" is standard input, from a file or a pipe, with the switches in
  // force where it stands.
  for (StdinFrom from : {StdinFrom::kFile, StdinFrom::kPipe}) {
    cases.push_back({{from == StdinFrom::kFile ? "StdinFromAFile" : "StdinFromAPipe",
                      {"a.log", "-d", "-"},
                      {{"a.log", log_of("12")}, {"WRITER.LST", "mori:N\r\n"}},
                      {{"C2415304.TXT", post_of("12")},
                       {"mori/B2415304.TXT", post_of("11")},
                       {"LST.TXT", lst({"C2415304.TXT", "mori/B2415304.TXT"})},
                       {"JUNK.TXT", ""}},
                      banner() + a + file_header("-") + listed("mori/B2415304.TXT")},
                     {log_of("11"), from}});
  }
  cases.push_back(
      {{"StdinTwice",
        {"-", "--", "-"},
        {},
        {{"B2415304.TXT", post_of("11")}, {"LST.TXT", lst({"B2415304.TXT"})}, {"JUNK.TXT", ""}},
        banner() + file_header("-") + listed("B2415304.TXT"),
        1,
        "vantelle: -: standard input is read only once\n"},
       {log_of("11"), StdinFrom::kPipe}});
  // Standard input that is a post file of the run is never replaced.
  cases.push_back({{"StdinIsAPostFile",
                    {"-"},
                    {{"C2415304.TXT", log_of("12")}},
                    {{"JUNK.TXT", post_of("12")}, {"LST.TXT", ""}},
                    banner() + file_header("-") + "out_file open error !!\n" + usage(),
                    1,
                    "vantelle: C2415304.TXT: is the input being read\n"},
                   {"C2415304.TXT", StdinFrom::kInputFile}});

  // Long options set and clear a mode for the files after them.
  cases.push_back(
      {{"LongOptions",
        {"-d", "--writer-dirs", "a.log", "--no-writer-dirs", "--no-writer-dirs", "b.log"},
        {{"a.log", log_of("12")}, {"b.log", log_of("11")}, {"WRITER.LST", "mori:N\r\n"}},
        {{"mori/C2415304.TXT", post_of("12")},
         {"B2415304.TXT", post_of("11")},
         {"LST.TXT", lst({"mori/C2415304.TXT", "B2415304.TXT"})},
         {"JUNK.TXT", ""}},
        banner() + file_header("a.log") + listed("mori/C2415304.TXT") + file_header("b.log") +
            listed("B2415304.TXT")}});

  // --output-dir: file arguments from the directory the run started in,
  // WRITER.LST and every file of the run in the directory, made with the
  // directories above it; the console and LST.TXT name post files from
  // there.
  cases.push_back({{"OutputDir",
                    {"-d", "logs/a.log", "--output-dir", "out/2024", "b.log"},
                    {{"logs/", ""},
                     {"logs/a.log", log_of("12")},
                     {"b.log", log_of("11")},
                     {"out/2024/", ""},
                     {"out/2024/WRITER.LST", "mori:N\r\n"},
                     {"WRITER.LST", "top:N\r\n"}},
                    {{"out/2024/mori/C2415304.TXT", post_of("12")},
                     {"out/2024/mori/B2415304.TXT", post_of("11")},
                     {"out/2024/LST.TXT", lst({"mori/C2415304.TXT", "mori/B2415304.TXT"})},
                     {"out/2024/JUNK.TXT", ""}},
                    banner() + file_header("logs/a.log") + listed("mori/C2415304.TXT") +
                        file_header("b.log") + listed("mori/B2415304.TXT")}});
  cases.push_back({{"OutputDirIsMade",
                    {"--output-dir=new/deep", "a.log"},
                    {{"a.log", log_of("12")}},
                    {{"new/deep/C2415304.TXT", post_of("12")},
                     {"new/deep/LST.TXT", lst({"C2415304.TXT"})},
                     {"new/deep/JUNK.TXT", ""}},
                    banner() + a}});
  cases.push_back({{"OutputDirIsAFile",
                    {"--output-dir=out", "a.log"},
                    {{"a.log", log_of("12")}, {"out", ""}},
                    {},
                    banner(),
                    2,
                    "vantelle: out: File exists\n"}});
  cases.push_back({{"OutputDirWithoutDirectory",
                    {"a.log", "--output-dir"},
                    {{"a.log", log_of("12")}},
                    {},
                    banner(),
                    2,
                    "vantelle: option '--output-dir' needs a directory (try --help)\n"}});

  // --quiet: no console line for a post file, wherever it stands.
  cases.push_back({{"Quiet",
                    {"a.log", "b.log", "--quiet"},
                    {{"a.log", log_of("12")}, {"b.log", "no post"}},
                    {{"C2415304.TXT", post_of("12")},
                     {"LST.TXT", lst({"C2415304.TXT"})},
                     {"JUNK.TXT", "no post\r\n"}},
                    banner() + file_header("a.log") + file_header("b.log"),
                    0,
                    "vantelle: b.log: no post found\n"}});

  // An unknown switch letter or long option makes the status 1.
  cases.push_back(
      {{"UnknownSwitch",
        {"-q", "--frob", "a.log"},
        {{"a.log", log_of("12")}},
        {{"C2415304.TXT", post_of("12")}, {"LST.TXT", lst({"C2415304.TXT"})}, {"JUNK.TXT", ""}},
        banner() + "warning : 'q' option not defined.\n" + a,
        1,
        "vantelle: unknown switch 'q' (try --help)\n"
        "vantelle: unknown option '--frob' (try --help)\n"}});
  return cases;
}

class CommandLineRun : public ::testing::TestWithParam<StdinCase> {};

TEST_P(CommandLineRun, InMemory) {
  const StdinCase& c = GetParam();
  expect_outcome(c.run, run_in_memory(c.run.args, c.run.inputs, c.in));
}

TEST_P(CommandLineRun, Binary) {
  const StdinCase& c = GetParam();
  if (windows_binary() && c.in.from == StdinFrom::kInputFile) {
    GTEST_SKIP() << "Wine gives a standard input redirected from a file no file identity";
  }
  expect_outcome(c.run, run_binary(c.run.args, c.run.inputs, "C", "", c.in));
}

INSTANTIATE_TEST_SUITE_P(Runs, CommandLineRun, ::testing::ValuesIn(Cases()),
                         [](const auto& row) { return row.param.run.name; });

// File arguments by a path through ".." and by an absolute path, found
// from where the run started.
TEST(CommandLineBinary, OutputDirWithPathsThroughDotDotAndFromTheRoot) {
  FileMap inputs = {{"a.log", log_of("12")}, {"b.log", log_of("11")}, {"logs/", ""}};
  RunResult r =
      run_binary({"--output-dir", "logs/out", "logs/../a.log", kWorkDir + "/b.log"}, inputs);
  EXPECT_EQ(r.console, banner() + file_header("logs/../a.log") + listed("C2415304.TXT") +
                           file_header(kWorkDir + "/b.log") + listed("B2415304.TXT"));
  EXPECT_EQ(r.errors, "");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.files["logs/out/C2415304.TXT"], post_of("12"));
  EXPECT_EQ(r.files["logs/out/B2415304.TXT"], post_of("11"));
}

// Standard input that is a file the run appends to, larger than what the
// run holds back before it writes, is read as far as it reached at open,
// so the run ends (a limit on the file size stops one that would not).
TEST(CommandLineBinary, StdinThatTheRunAppendsToEnds) {
  std::string junk;
  while (junk.size() < 3 * 1024 * 1024) junk += "text before any post\r\n";
  RunResult r = run_binary({"-"}, {{"JUNK.TXT", junk}}, "C",
                           "timeout 60 sh -c 'ulimit -f 65536; exec \"$0\" \"$@\"'",
                           {"JUNK.TXT", StdinFrom::kInputFile});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.errors, "vantelle: -: no post found\n");
  EXPECT_TRUE(r.files["JUNK.TXT"] == junk + junk + "\r\n") << r.files["JUNK.TXT"].size();
}

}  // namespace
}  // namespace vantelle::test
