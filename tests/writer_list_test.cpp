// WRITER.LST rows and the choice of a post's writer directory.
#include <gtest/gtest.h>

#include "support/memory_host.h"
#include "support/sjis.h"
#include "writers/writer_list.h"

namespace vantelle::test {
namespace {

using Rows = std::vector<std::pair<std::string, std::string>>;

// Each call gets its own MemoryHost, so no case sees another's files. The rows come back as string
// pairs, which EXPECT_EQ can compare and print. SIZE_MAX stands for no read error, and any other
// value goes to the host as the fail_read_after limit for the list.
Rows load(const std::string& list_bytes, size_t fail_after = SIZE_MAX) {
  MemoryHost host;
  host.files["WRITER.LST"] = list_bytes;
  if (fail_after != SIZE_MAX) host.fail_read_after["WRITER.LST"] = fail_after;
  Rows rows;
  for (const WriterEntry& row : load_writer_list(host)) {
    rows.emplace_back(row.writer_code, row.writer_name);
  }
  return rows;
}

TEST(LoadWriterList, RowsAsTheFileHoldsThem) {
  struct Case {
    const char* what;
    std::string bytes;
    Rows rows;
  };
  const std::string ctrl_z = "\x1a";
  // The limits count Shift-JIS bytes, not characters. Five full-width letters take 10 bytes, so
  // the cut at 8 leaves four of them, which then become ABCD. In the split character case 31 + 2
  // bytes are cut to 32, leaving 8E without its second byte. The NUL case passes its length of 12,
  // since a string built from the bare literal would end at the first NUL.
  const Case cases[] = {
      {"CR LF, CR and LF line ends",
       "a:x\r\nb:y\rc:z\nd:w",
       {{"a", "x"}, {"b", "y"}, {"c", "z"}, {"d", "w"}}},
      {"blanks and full-width forms removed",
       "t a\tro:" + sjis("Ｔａｒｏ　Ｙａｍａｄａ\r\n"),
       {{"taro", "TaroYamada"}}},
      {"code cut to 8 bytes before normalising",
       sjis("ＡＢＣＤＥ:x\r\nabcdefghij:y\r\n"),
       {{"ABCD", "x"}, {"abcdefgh", "y"}}},
      {"name cut to 32 bytes; further colons belong to it",
       "c:" + std::string(40, 'n') + "\r\nd:a:b\r\n",
       {{"c", std::string(32, 'n')}, {"d", "a:b"}}},
      {"a cut inside a double-byte character keeps its lead byte",
       sjis("c:") + std::string(31, 'n') + sjis("山"),
       {{"c", std::string(31, 'n') + "\x8e"}}},
      {"no colon, empty code or name, empty line ignored",
       "nocolon\r\n:\r\n:x\r\ny:\r\n \r\nz: \r\n",
       {}},
      {"a NUL ends the field it stands in", std::string("ab\0c:na\0me\r\n", 12), {{"ab", "na"}}},
      {"Ctrl-Z after the last line end is a line without colon", "a:x\r\n" + ctrl_z, {{"a", "x"}}},
      {"Ctrl-Z right after the last name is part of it", "a:x" + ctrl_z, {{"a", "x" + ctrl_z}}},
      {"rows keep file order, more than 512 of them",
       [] {
         std::string s;
         // Codes run from c0 to c599, at most 4 bytes, so the 8-byte cut leaves them distinct.
         for (int i = 0; i < 600; ++i) s += "c" + std::to_string(i) + ":n\r\n";
         return s;
       }(),
       [] {
         Rows r;
         for (int i = 0; i < 600; ++i) r.emplace_back("c" + std::to_string(i), "n");
         return r;
       }()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(load(c.bytes), c.rows);
  }
}

// A host without the file gives an empty list. In the second check the limit of 12 covers two
// lines of 5 bytes each and then just "c:" of the third.
TEST(LoadWriterList, MissingOrUnreadableList) {
  MemoryHost host;
  EXPECT_TRUE(load_writer_list(host).empty());
  // The rows read before a read error stay; the line it cut short does not.
  EXPECT_EQ(load("a:x\r\nb:y\r\nc:zzz\r\n", 12), (Rows{{"a", "x"}, {"b", "y"}}));
}

// Holds what a call returned and what it left in the host, because the host itself ends with
// select().
struct Selected {
  std::string prefix;
  std::string console;
  std::set<std::string> dirs;
};

Selected select(const Rows& rows, const std::string& name, std::set<std::string> dirs = {}) {
  MemoryHost host;
  host.dirs = std::move(dirs);
  WriterList list;
  for (const auto& [code, writer] : rows) list.push_back({code, writer});
  Selected s;
  s.prefix = select_writer_dir(list, name, /*debug=*/true, host);
  s.console = host.console;
  // Read after the call, so a directory made by select_writer_dir is included.
  s.dirs = host.dirs;
  return s;
}

TEST(SelectWriterDir, PrefixMatchInFileOrder) {
  // The second row can't win here: any name that begins with TaroYamada also begins with Taro,
  // which stands earlier.
  const Rows rows = {
      {"taro", "Taro"}, {"taroy", "TaroYamada"}, {"yama", sjis("ﾔﾏﾀ")}, {"in", sjis("陰")}};
  struct Case {
    std::string name;
    std::string prefix;
  };
  // The row's name must begin the given name, not the reverse, so "Tar" is too short to match
  // "Taro".
  const Case cases[] = {
      {"TARO", "taro/"},
      {sjis("Ｔａｒｏ　Ｙａｍａｄａ"), "taro/"},  // the earlier row wins
      {"taro_home", "taro/"},
      {"Tar", ""},
      {sjis("ヤマダ　タロウ"), "yama/"},  // voiced marks dropped on both sides
      {sjis("やまだ"), "yama/"},
      {sjis("餌"), "in/"},  // 89 61 folds onto 89 41: names compare byte-wise
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The directories these cases select exist beforehand, so only the choice of row is tested
    // here.
    EXPECT_EQ(select(rows, c.name, {"taro", "yama", "in"}).prefix, c.prefix);
  }
}

// Turns the null result for no match into "(none)", which no row in these tests uses as a code.
std::string first_code(const WriterList& list, const std::string& name) {
  const WriterEntry* row = list.first_prefix_of(name);
  return row ? row->writer_code : "(none)";
}

TEST(WriterList, FirstRowInFileOrderWinsWhateverTheLengths) {
  // Longer names first: for n19999 the rows n1, n19, n199 and n1999 match
  // as well, later in the list.
  WriterList list;
  // Testing before the decrement lets the unsigned index run from 19999 down to 0 and stop there.
  for (size_t i = 20000; i-- > 0;) {
    list.push_back({"c" + std::to_string(i), "n" + std::to_string(i)});
  }
  list.push_back({"dup", "N4"});  // n4 again, folded: the earlier row keeps it
  list.push_back({"tail", "zz"});
  struct Case {
    std::string name;
    std::string code;
  };
  // "n" finds nothing because each row starting with n has at least one digit after it.
  const Case cases[] = {
      {"n19999", "c19999"}, {"n19999x", "c19999"}, {"N4x", "c4"},  {"n4", "c4"},
      {"zzz", "tail"},      {"n", "(none)"},       {"", "(none)"}, {"m1", "(none)"},
  };
  for (const Case& c : cases) EXPECT_EQ(first_code(list, c.name), c.code) << c.name;

  // A row with an empty name begins every name, from where it stands.
  const WriterList with_empty = {{"a", "x"}, {"all", ""}, {"b", "y"}};
  // Row "x" stands before the empty name and wins; for "y" below, the empty name comes first and
  // hides the row "y".
  EXPECT_EQ(first_code(with_empty, "x1"), "a");
  EXPECT_EQ(first_code(with_empty, "y"), "all");
  EXPECT_EQ(first_code(WriterList(), "y"), "(none)");
}

TEST(SelectWriterDir, MakesAMissingDirectoryAndSaysSo) {
  // No directory exists at the start, so the call has to create one. The prefix ends in a slash,
  // but the directory is created without it.
  Selected made = select({{"mori", sjis("森野")}}, sjis("森野みどり"));
  EXPECT_EQ(made.prefix, "mori/");
  EXPECT_EQ(made.dirs, std::set<std::string>{"mori"});
  EXPECT_EQ(made.console,
            sjis("--DEBUG : hit writer [森野]  code [mori]\n--DEBUG : mkdir [mori]\n"));

  Selected found = select({{"mori", sjis("森野")}}, sjis("森野"), {"mori"});
  EXPECT_EQ(found.console, sjis("--DEBUG : hit writer [森野]  code [mori]\n"));

  // Without a match nothing is printed, even with debug on.
  Selected missed = select({{"mori", sjis("森野")}}, sjis("川端"));
  EXPECT_EQ(missed.prefix, "");
  EXPECT_EQ(missed.console, "");
}

TEST(DumpWriterList, ListsEveryRow) {
  MemoryHost host;
  dump_writer_list({{"a", "x"}, {"b", "y"}}, host);
  EXPECT_EQ(host.console,
            "\n--DEBUG : writer_list_no = 2\n\n--DEBUG : writer_list\n"
            "          [a][x]\n          [b][y]\n\n");
}

}  // namespace
}  // namespace vantelle::test
