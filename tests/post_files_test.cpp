// Which files a post may write to: a post file this run made is appended
// to, whatever path or identity reaches it; a file of an earlier run is
// replaced; the input being read never is, and an input cut short while it
// is read is a read error. Also how a post file is named, and listed.
#include "cutting/post_file.h"

#include <gtest/gtest.h>

#include "cutting/cut_log.h"
#include "cutting/post_header.h"
#include "cutting/run_state.h"
#include "driver/command_line.h"
#include "support/cut_case.h"
#include "support/memory_host.h"
#include "support/sjis.h"
#include "support/two_posts.h"

namespace vantelle::test {

void PrintTo(const CutCase& c, std::ostream* os);

namespace {

using namespace std::string_literals;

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
// (The post's own lines are read before its file is made: the text that is
// cut short lies after it.)
TEST(UnstableIdentities, InputCutShortWhileReadIsAReadError) {
  const std::string earlier = kPost1 + "<hr>\r\n" + std::string(300000, 'x') + "\r\n";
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

// --- A post's file named, opened and listed --------------------------------

// The header of the example post, with its date in the value form.
const std::string kHeader =
    "<hr><b>Story</b> <b><a href=\"mailto:x\">Hanako</a></b> value=\"1224153045\"";

std::unique_ptr<OutStream> stream(MemoryHost& host, const std::string& path) {
  return std::make_unique<OutStream>(host.open_write(path, OpenMode::kTruncate));
}

PostHeader header_of(const std::string& text) {
  return parse_post_header(text, [](char c) { return c == '/'; });
}

TEST(PostFileTest, NamesOpensAndListsThePostsFile) {
  struct Case {
    uint16_t opts;
    WriterList writers;
    std::string out_path;
  };
  const Case cases[] = {
      {0, {}, "C2415304.TXT"},
      {OPT_LIBRARY, {}, "C2415304.HTM"},
      // A path longer than the listing's field is not cut.
      {OPT_WRITER_DIRS, {{"LONGCODE", "Hanako"}}, "LONGCODE/C2415304.TXT"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.out_path);
    MemoryHost host;
    RunState st(host);
    st.opt_flags = c.opts;
    st.writer_list = c.writers;
    st.out.lst_file = stream(host, "LST.TXT");
    st.out.comment_cut.hold_file = stream(host, "HELD.TXT");
    PostHeader header = header_of(kHeader);
    ASSERT_TRUE(open_post_file(st, header));
    list_post_file(st, header);
    EXPECT_EQ(st.post.base_name, "C2415304");
    EXPECT_EQ(st.post.out_path, c.out_path);
    EXPECT_EQ(st.in.posts_named, 1u);
    ASSERT_NE(st.out.out_file, nullptr);
    EXPECT_NE(st.out.comment_cut.hold_file, nullptr) << "a created post file leaves the held one";
    st.out.out_file->write("body");
    st.out.out_file.reset();
    st.out.lst_file.reset();
    EXPECT_EQ(host.files[c.out_path], "body");
    EXPECT_EQ(host.files["LST.TXT"], lst_line(c.out_path, "Hanako", "Story"));
    EXPECT_EQ(host.console, listing(c.out_path, "Hanako", "Story"));
    EXPECT_EQ(host.errors, "");
  }
}

TEST(PostFileTest, ReportsAPostFileThatCannotBeCreated) {
  for (bool input : {false, true}) {
    MemoryHost host;
    RunState st(host);
    if (input) {
      host.files["C2415304.TXT"] = "the input";
      st.post_files.set_input(host.file_identity("C2415304.TXT"));
    } else {
      host.fail_open.insert("C2415304.TXT");
    }
    st.post.base_name = "PREVIOUS";
    st.out.lst_file = stream(host, "LST.TXT");
    st.out.out_file = stream(host, "OLD.TXT");
    st.out.comment_cut.hold_file = stream(host, "HELD.TXT");
    EXPECT_FALSE(open_post_file(st, header_of(kHeader)));
    EXPECT_EQ(st.out.out_file, nullptr);
    EXPECT_EQ(st.out.comment_cut.hold_file, nullptr);
    // The name was formed, so the post counts as named.
    EXPECT_EQ(st.post.base_name, "C2415304");
    EXPECT_EQ(st.in.posts_named, 1u);
    EXPECT_EQ(host.console, "out_file open error !!\n");
    EXPECT_EQ(host.errors, input ? "vantelle: C2415304.TXT: is the input being read\n"
                                 : "vantelle: C2415304.TXT: Permission denied\n");
    st.out.lst_file.reset();
    EXPECT_EQ(host.files["LST.TXT"], "");
  }
}

// The header step of the loop: a date that names a file opens it and lists
// it, leaving a held file alone; one that names none, or a file that cannot
// be created, leaves no post file, held or not, and the post goes to
// JUNK.TXT. The debug lines come last.
TEST(PostFileTest, HeaderStepOpensAFileOnlyForADateThatNamesOne) {
  struct Case {
    const char* what;
    const char* value;
    bool fails;  // the post file cannot be created
    bool named;  // a post file is open after it
    const char* base_name;
    std::string console;
  };
  const std::string debug = "title_str = T\nname_str  = N\nmonth     = ";
  const Case cases[] = {
      {"named", "1224153045", false, true, "C2415304",
       listing("C2415304.TXT", "N", "T") + debug + "C\ntemp_str  = 2415304\nmail_str  = \n\n"},
      {"not named", "2024153045", false, false, "PREVIOUS",
       debug + "\0\ntemp_str  = 02415304\nmail_str  = \n\n"s},
      {"not created", "1224153045", true, false, "C2415304",
       "out_file open error !!\n" + debug + "C\ntemp_str  = 2415304\nmail_str  = \n\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryHost host;
    if (c.fails) host.fail_open.insert("C2415304.TXT");
    RunState st(host);
    st.opt_flags = OPT_DEBUG;
    st.out.lst_file = stream(host, "LST.TXT");
    st.out.junk_file = stream(host, "JUNK.TXT");
    st.out.out_file = stream(host, "OLD.TXT");
    st.out.comment_cut.hold_file = stream(host, "HELD.TXT");
    st.post.base_name = "PREVIOUS";
    st.post.post_buf = "<hr>\r\n<b>T</b> <b>N</b> value=\"" + std::string(c.value) + "\"";
    st.in.line_buf = "body";
    handle_line(st);
    EXPECT_EQ(st.out.out_file != nullptr, c.named);
    EXPECT_EQ(st.out.comment_cut.hold_file != nullptr, c.named);
    EXPECT_EQ(st.in.file_ok, !c.fails);
    EXPECT_EQ(st.post.base_name, c.base_name);
    EXPECT_EQ(host.console, c.console);
    st.out.out_file.reset();
    st.out.junk_file.reset();
    EXPECT_TRUE(host.files[c.named ? "C2415304.TXT" : "JUNK.TXT"].ends_with("body\r\n"));
  }
}

}  // namespace
}  // namespace vantelle::test
