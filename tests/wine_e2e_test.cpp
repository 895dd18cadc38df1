// Whole runs of the Windows build under Wine, for what only Windows does:
// the wildcard expanded by the program in the order of the system's
// directory search, drives and '\' in file arguments, the month codes that
// are separators there, Shift-JIS directory names through the ANSI calls,
// and the index's links to them. They run when VANTELLE_WINE_RUN names the build (see cut_case.h).
// Where a row's bytes are those of the same run with the matches named one
// by one, the in-memory host gives them.
#include <gtest/gtest.h>

#include "support/cut_case.h"
#include "support/sjis.h"

namespace vantelle::test {
namespace {

std::string post(const std::string& title, const std::string& name, const std::string& date) {
  return join({sjis("<hr><b>" + title + "</b>　投稿者：<b>" + name + "</b>"),
               sjis("<font>投稿日：" + date + "</font><p>"), sjis("本文")});
}

class WineRun : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!windows_binary()) GTEST_SKIP() << "VANTELLE_WINE_RUN names no Windows build";
  }
};

TEST_F(WineRun, LibraryModeOverAWildcardTheProgramExpands) {
  const FileMap inputs = {{"a.log", post("雪", "森野", "12月24日(木)15時30分45秒")},
                          {"b.log", post("晴", "川端", "01月03日(日)09時15分12秒")},
                          {"notes.txt", post("無", "誰か", "02月01日(月)00時00分00秒")}};
  RunResult want = run_in_memory({"-l", "a.log", "b.log"}, inputs);
  ASSERT_TRUE(want.files.count("C2415304.HTM") && want.files.count("10309151.HTM"));
  expect_same_run(run_binary({"/l", "*.log"}, inputs), want);
}

// The search yields names without regard to letter case, so the log files
// come before JUNK.TXT and LST.TXT, which are read as they stood when opened.
TEST_F(WineRun, WildcardOverOwnFilesInTheSystemsOrder) {
  const FileMap inputs = {{"JUNK.TXT", "old\r\n"},
                          {"LST.TXT", "listed\r\n"},
                          {"a.log", post("小", "森野", "12月24日(木)15時30分45秒")},
                          {"b.log", "y"}};
  RunResult want = run_in_memory({"a.log", "b.log", "JUNK.TXT", "LST.TXT"}, inputs);
  expect_same_run(run_binary({"*"}, inputs), want);
}

TEST_F(WineRun, FileArgumentsKeepTheirDriveAndDirectory) {
  const FileMap inputs = {{"logs/", ""}, {"logs/a.log", "p"}, {"logs/b.txt", "q"}};
  RunResult r = run_binary({kWorkDir + "\\logs\\*.log", "LOGS/A.LOG", "Z:logs\\b.txt"}, inputs);
  // Z:logs\b.txt is relative to the current directory of drive Z:, the run's
  // directory.
  EXPECT_EQ(r.console, banner() + file_header(kWorkDir + "\\logs\\a.log") +
                           file_header("LOGS/a.log") + file_header("Z:logs\\b.txt"));
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.files["JUNK.TXT"], "p\r\np\r\nq\r\n");
}

TEST_F(WineRun, MonthCodesThatAreSeparatorsNameNoFile) {
  for (const char* value : {"0\\24153045", "0:24153045", "0/24153045"}) {
    const std::string log = join({sjis("<hr><b>斜線</b>　投稿者：<b>名無し</b>"),
                                  std::string("<i value=\"") + value + "\">", sjis("本文")});
    RunResult r = run_binary({"a.log"}, {{"a.log", log}});
    EXPECT_EQ(r.console, banner() + file_header("a.log")) << value;
    EXPECT_EQ(r.files, (FileMap{{"a.log", log}, {"JUNK.TXT", log + "\r\n"}, {"LST.TXT", ""}}))
        << value;
  }
}

// 表 is 0x95 0x5C; in code page 932 the system reads it as one character,
// so the directory is found once it is made (one mkdir for both posts), and
// the post files go into it.
TEST_F(WineRun, ShiftJisWriterDirectoryEndingInByte5C) {
  const std::string first = post("一", "森野", "12月01日(火)15時30分45秒");
  const std::string second = post("二", "森野", "12月02日(水)15時30分45秒");
  const FileMap inputs = {{"WRITER.LST", sjis("表:森野\r\n")}, {"a.log", first + second}};
  RunResult want = run_in_memory({"-_d", "a.log"}, inputs);
  RunResult r = run_binary({"-_d", "a.log"}, inputs);
  EXPECT_EQ(r.console, want.console);
  EXPECT_EQ(r.status, 0);
  const std::string mkdir = sjis("--DEBUG : mkdir [表]\n");
  EXPECT_EQ(r.console.find(mkdir), r.console.rfind(mkdir));
  // Wine keeps the name in UTF-8 on the POSIX side.
  EXPECT_EQ(r.files["表/C0115304.TXT"], first);
  EXPECT_EQ(r.files["表/C0215304.TXT"], second + "\r\n");
  EXPECT_EQ(r.files["LST.TXT"], want.files["LST.TXT"]);
}

// The index links a Japanese writer directory by the UTF-8 form of its
// name, as file URLs name files on Windows.
TEST_F(WineRun, IndexLinksAJapaneseWriterDirectoryInUtf8) {
  const FileMap inputs = {{"WRITER.LST", sjis("月影:森野\r\n")},
                          {"a.log", post("一", "森野", "12月01日(火)15時30分45秒")}};
  RunResult r = run_binary({"-d", "-i", "a.log"}, inputs);
  EXPECT_EQ(r.status, 0);
  const std::string utf8 = "%E6%9C%88%E5%BD%B1";
  EXPECT_NE(r.files["INDEX.HTM"].find("href=\"" + utf8 + "/C0115304.TXT\""), std::string::npos);
  EXPECT_NE(r.files["INDEX.HTM"].find("href=\"" + utf8 + "/INDEX.HTM\""), std::string::npos);
  EXPECT_NE(r.files["月影/INDEX.HTM"].find("href=\"C0115304.TXT\""), std::string::npos);
}

}  // namespace
}  // namespace vantelle::test
