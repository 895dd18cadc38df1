// Names that the file system folds: where two post file names differ only
// in ASCII letter case, a file system that ignores case holds them as one
// file, whose identity may not tell (FAT through FUSE). The second post is
// appended to it, as to any file of the run; a file system that tells the
// names apart keeps an earlier run's file to replace. On Windows a writer
// code that ends in '.' would name another code's directory: refused.
#include <gtest/gtest.h>

#include "cutting/run_state.h"
#include "driver/command_line.h"
#include "support/cut_case.h"
#include "support/memory_host.h"
#include "support/sjis.h"
#include "writers/writer_list.h"

namespace vantelle::test {
namespace {

// Two posts of one writer; the first in month "1P" (code 'a'), the second
// in October (code 'A'): a2415304.TXT, then A2415304.TXT.
const std::string kMonthCodes = sjis(
    "<hr><b>一</b>　投稿者：<b>森野</b>\r\n<font>投稿日：1P月24日(木)15時30分45秒</font><p>\r\n"
    "本文一\r\n"
    "<hr><b>二</b>　投稿者：<b>森野</b>\r\n<font>投稿日：10月24日(木)15時30分45秒</font><p>\r\n"
    "本文二\r\n");
// Two writers whose codes differ in case only, posting at one time:
// mori/C2415304.TXT, then MORI/C2415304.TXT.
const std::string kWriterCodes = sjis(
    "<hr><b>一</b>　投稿者：<b>森野</b>\r\n<font>投稿日：12月24日(木)15時30分45秒</font><p>\r\n"
    "本文一\r\n"
    "<hr><b>二</b>　投稿者：<b>川端</b>\r\n<font>投稿日：12月24日(木)15時30分45秒</font><p>\r\n"
    "本文二\r\n");
const std::string kWriters = sjis("mori:森野\r\nMORI:川端\r\n");

void cut(MemoryHost& host, const std::vector<std::string>& args, int* status) {
  RunState st(host);
  std::vector<std::string> argv = {"vantelle"};
  argv.insert(argv.end(), args.begin(), args.end());
  *status = run_vantelle(st, argv);
}

struct Row {
  const char* name;
  std::vector<std::string> args;
  FileMap inputs;
  std::string first, second;  // the two post files, as the posts name them
};

std::vector<Row> Rows() {
  return {
      {"MonthCodes", {"a.log"}, {{"a.log", kMonthCodes}}, "a2415304.TXT", "A2415304.TXT"},
      {"WriterCodes",
       {"-d", "a.log"},
       {{"a.log", kWriterCodes}, {"WRITER.LST", kWriters}},
       "mori/C2415304.TXT",
       "MORI/C2415304.TXT"},
  };
}

// On a file system that ignores case, with or without identities that
// tell, both posts are kept in the file of the first name, each listed
// under its own name, and no file of an earlier run is said to be replaced.
TEST(FoldedNames, SecondPostOfAFoldedNameIsAppended) {
  for (const Row& row : Rows()) {
    // What a file system that tells the names apart makes of it.
    RunResult apart = run_in_memory(row.args, row.inputs);
    ASSERT_EQ(apart.status, 0);
    for (bool unstable : {false, true}) {
      SCOPED_TRACE(std::string(row.name) + (unstable ? " unstable identities" : ""));
      MemoryHost host;
      for (const auto& [path, data] : row.inputs) host.files[path] = data;
      host.fold_case = true;
      host.unstable_identities = unstable;
      int status = -1;
      cut(host, row.args, &status);
      EXPECT_EQ(status, 0);
      EXPECT_EQ(host.errors, "");
      EXPECT_EQ(host.console, apart.console);
      EXPECT_EQ(host.files[row.first], apart.files[row.first] + apart.files[row.second]);
      EXPECT_EQ(host.files.count(row.second), 0u);
      EXPECT_EQ(host.files["LST.TXT"], apart.files["LST.TXT"]);
    }
  }
}

// Where the names are two files, the second name's file of an earlier run
// is replaced, not appended to.
TEST(FoldedNames, FileSystemThatTellsCaseKeepsAnEarlierRunsFileToReplace) {
  for (const Row& row : Rows()) {
    for (bool unstable : {false, true}) {
      SCOPED_TRACE(std::string(row.name) + (unstable ? " unstable identities" : ""));
      RunResult apart = run_in_memory(row.args, row.inputs);
      MemoryHost host;
      for (const auto& [path, data] : row.inputs) host.files[path] = data;
      host.dirs = {"mori", "MORI"};
      host.files[row.second] = "earlier";
      host.unstable_identities = unstable;
      int status = -1;
      cut(host, row.args, &status);
      EXPECT_EQ(status, 0);
      EXPECT_EQ(host.errors, "vantelle: 1 post file of an earlier run was replaced\n");
      EXPECT_EQ(host.files[row.first], apart.files[row.first]);
      EXPECT_EQ(host.files[row.second], apart.files[row.second]);
    }
  }
}

// A host whose file system drops a trailing '.' or blank from names, as
// Windows does.
class DroppingHost : public MemoryHost {
 public:
  bool drops_at_name_end(char c) const override { return c == '.' || c == ' '; }
};

TEST(FoldedNames, WriterCodeWhoseEndTheHostDropsIsRefused) {
  const std::string list = sjis("mori.:森野\r\nmori:川端\r\nmo.ri:犬養\r\n");
  DroppingHost dropping;
  dropping.files["WRITER.LST"] = list;
  WriterList refused = load_writer_list(dropping);
  ASSERT_EQ(refused.size(), 2u);
  EXPECT_EQ(refused.begin()->writer_code, "mori");
  EXPECT_EQ(dropping.errors,
            "vantelle: WRITER.LST: code \"mori.\" refused: writer directories stay below the "
            "current directory\n");
  // Elsewhere the code is a name of its own.
  MemoryHost plain;
  plain.files["WRITER.LST"] = list;
  EXPECT_EQ(load_writer_list(plain).size(), 3u);
  EXPECT_EQ(plain.errors, "");
}

}  // namespace
}  // namespace vantelle::test
