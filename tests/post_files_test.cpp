// Which files a post may write to: a post file this run made is appended
// to, whatever path or identity reaches it; a file of an earlier run is
// replaced; the input being read never is, and an input cut short while it
// is read is a read error.
#include "cutting/post_file.h"

#include <gtest/gtest.h>

#include "cutting/run_state.h"
#include "driver/command_line.h"
#include "support/cut_case.h"
#include "support/memory_host.h"
#include "support/sjis.h"
#include "support/two_posts.h"

namespace vantelle::test {

void PrintTo(const CutCase& c, std::ostream* os);

namespace {

std::vector<CutCase> Cases() {
  const std::string earlier = kPost1 + "\r\n";  // C2415304.TXT as a run cut it
  return {
      // The post in an earlier run's file names that file: replacing it
      // would cut the input short while it is read.
      {"InputNamesItself",
       {"C2415304.TXT"},
       {{"C2415304.TXT", earlier}},
       {{"JUNK.TXT", earlier + "\r\n"}, {"LST.TXT", ""}},
       banner() + file_header("C2415304.TXT") + "out_file open error !!\n" + usage(),
       1,
       "vantelle: C2415304.TXT: is the input being read\n"},
      // A post file this run made is appended to, also while it is read:
      // it is read as it stood at open, once.
      {"OwnPostFileReadLater",
       {"a.log", "C2415304.TXT"},
       {{"a.log", kLog}},
       {{"C2415304.TXT", kPost1 + kPost1 + "\r\n"},
        {"C2508000.TXT", kPost2 + "\r\n"},
        {"JUNK.TXT", "before\r\n"},
        {"LST.TXT", lst_line("C2415304.TXT", sjis("森野"), sjis("一")) +
                        lst_line("C2508000.TXT", sjis("川端"), sjis("二")) +
                        lst_line("C2415304.TXT", sjis("森野"), sjis("一"))}},
       banner() + file_header("a.log") + listing1() + listing2() + file_header("C2415304.TXT") +
           listing1(),
       0},
  };
}

class PostFileCase : public ::testing::TestWithParam<CutCase> {};

TEST_P(PostFileCase, InMemory) {
  expect_outcome(GetParam(), run_in_memory(GetParam().args, GetParam().inputs));
}

TEST_P(PostFileCase, Binary) {
  expect_outcome(GetParam(), run_binary(GetParam().args, GetParam().inputs));
}

INSTANTIATE_TEST_SUITE_P(Runs, PostFileCase, ::testing::ValuesIn(Cases()),
                         [](const auto& row) { return row.param.name; });

int run(MemoryHost& host, const std::vector<std::string>& args) {
  RunState st(host);
  std::vector<std::string> argv = {"vantelle"};
  argv.insert(argv.end(), args.begin(), args.end());
  return run_vantelle(st, argv);
}

// Some FUSE file systems give a file a new inode number at every lookup:
// the path still tells that the second post's file is this run's.
TEST(UnstableIdentities, TwoPostsOfOneNameKeepBoth) {
  const std::string again = sjis(
      "<hr><b>三</b>　投稿者：<b>森野</b>\r\n<font>投稿日：12月24日(木)15時30分49秒</font><p>\r\n"
      "本文三\r\n");
  MemoryHost host;
  host.unstable_identities = true;
  host.files["a.log"] = kPost1 + again;
  EXPECT_EQ(run(host, {"a.log"}), 0);
  EXPECT_EQ(host.files["C2415304.TXT"], kPost1 + again + "\r\n");
}

// Where identities cannot tell the input from the post file that replaces
// it, the read that then ends short of the input's length is a read error.
TEST(UnstableIdentities, InputCutShortWhileReadIsAReadError) {
  const std::string earlier = kPost1 + std::string(300000, 'x') + "\r\n";
  MemoryHost host;
  host.unstable_identities = true;
  host.files["C2415304.TXT"] = earlier;
  EXPECT_EQ(run(host, {"C2415304.TXT"}), 1);
  EXPECT_EQ(host.console, banner() + file_header("C2415304.TXT") + listing1() +
                              "in_file read error !!\n" + usage());
  EXPECT_EQ(host.errors,
            "vantelle: C2415304.TXT: the file was cut short while it was read\n"
            "vantelle: 1 post file of an earlier run was replaced\n");
}

// --- The post files of a run, one open at a time ---------------------------

// Opens `path` and writes `text` to it; false when it could not be opened.
bool write_post(PostFiles& files, const std::string& path, const std::string& text,
                bool* is_input = nullptr) {
  bool input = false;
  auto file = files.open(path, /*utf8=*/false, &input);
  if (is_input) *is_input = input;
  return file && file->write(text.data(), text.size()) && file->close();
}

TEST(PostFilesTest, AppendsToItsOwnFilesAndReplacesEarlierOnes) {
  struct Case {
    const char* what;
    const char* earlier;  // C2415304.TXT before the run; null: none
    const char* second;   // the path of the run's second post
    const char* want;     // C2415304.TXT after both posts
    size_t replaced;
  };
  const Case cases[] = {
      {"new, then the same path", nullptr, "C2415304.TXT", "onetwo", 0},
      // Another path that reaches the same file, told by identity.
      {"new, then another path", nullptr, "./C2415304.TXT", "onetwo", 0},
      {"an earlier run's, then the same path", "old", "C2415304.TXT", "onetwo", 1},
      {"an earlier run's, then another path", "old", ".//C2415304.TXT", "onetwo", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryHost host;
    if (c.earlier) host.files["C2415304.TXT"] = c.earlier;
    PostFiles files(host);
    EXPECT_TRUE(write_post(files, "C2415304.TXT", "one"));
    EXPECT_TRUE(write_post(files, c.second, "two"));
    EXPECT_EQ(host.files["C2415304.TXT"], c.want);
    EXPECT_EQ(files.replaced_files(), c.replaced);
    EXPECT_TRUE(files.made("C2415304.TXT"));
    EXPECT_FALSE(files.made("C2508000.TXT"));
  }
}

// The input is refused whatever path names it, also once the run made
// other files: neither replaced nor appended to.
TEST(PostFilesTest, NeverOpensTheInput) {
  for (const char* path : {"C2415304.TXT", "./C2415304.TXT"}) {
    MemoryHost host;
    host.files["C2415304.TXT"] = "the input";
    PostFiles files(host);
    files.set_input(host.file_identity("C2415304.TXT"));
    EXPECT_TRUE(write_post(files, "C2508000.TXT", "other"));
    bool is_input = false;
    EXPECT_FALSE(write_post(files, path, "post", &is_input)) << path;
    EXPECT_TRUE(is_input) << path;
    EXPECT_EQ(host.files["C2415304.TXT"], "the input") << path;
    EXPECT_EQ(files.replaced_files(), 0u) << path;
  }
  // A file that fails to open for another reason is not the input.
  MemoryHost host;
  host.fail_open.insert("C2415304.TXT");
  PostFiles files(host);
  bool is_input = true;
  EXPECT_FALSE(write_post(files, "C2415304.TXT", "post", &is_input));
  EXPECT_FALSE(is_input);
  EXPECT_FALSE(files.made("C2415304.TXT"));
}

}  // namespace
}  // namespace vantelle::test
