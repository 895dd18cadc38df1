// The index pages of -i: LST.TXT read back line by line, the text the pages
// show, threads, whole runs in-process whose pages are compared to the
// byte (index_e2e_test.cpp runs the same rows as the binary), and failures.
#include "index/index_pages.h"

#include <gtest/gtest.h>

#include "cutting/run_state.h"
#include "driver/command_line.h"
#include "index/listing_line.h"
#include "index/page_html.h"
#include "index/thread_subject.h"
#include "support/cut_case.h"
#include "support/index_cases.h"
#include "support/memory_host.h"
#include "support/sjis.h"
#include "support/two_posts.h"
#include "text/cp932.h"

namespace vantelle::test {
namespace {

// --- LST.TXT lines read back ---------------------------------------------

struct LineCase {
  std::string line;  // the bytes of the listing line, without its line end
  bool parsed;
  std::string path, name, title;  // UTF-8
};

TEST(ListingLine, SplitsPathNameAndTitleOfBothEncodings) {
  const LineCase cases[] = {
      {sjis("        C2415304.TXT : 森野 さん [ 雪の日 ]"), true, "C2415304.TXT", "森野", "雪の日"},
      // A path longer than the field, in a writer directory.
      {sjis("longwriter/C2415304.HTM : 川端 健 さん [ Re: 雪 ]"), true, "longwriter/C2415304.HTM",
       "川端 健", "Re: 雪"},
      // A line written under -u is UTF-8 already.
      {"        C2415304.TXT : 森野 さん [ 雪の日 ]", true, "C2415304.TXT", "森野", "雪の日"},
      // Empty name and title.
      {sjis("        C2415304.TXT :  さん [  ]"), true, "C2415304.TXT", "", ""},
      // The title may hold the markers; so may the name, which then ends at
      // its first " さん [ ": the rest goes to the title.
      {sjis("        C2415304.TXT : 森 さん [ 話 さん [ 続 ] ]"), true, "C2415304.TXT", "森",
       "話 さん [ 続 ]"},
      // Torn, foreign and broken lines are not listing lines.
      {sjis("        C2415304.TXT : 森野 さん [ 雪"), false, "", "", ""},
      {sjis("        C2415304.TXT : 森野 ]"), false, "", "", ""},
      {sjis("メモ: あとで読む"), false, "", "", ""},
      {"        C2415304.TXT", false, "", "", ""},
      {sjis("        C2415304.TXT : 森野 さん [ ]"), false, "", "", ""},
  };
  ListingText text;
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.line);
    ListingLine read = read_listing_line(c.line, text);
    EXPECT_EQ(read.parsed, c.parsed);
    EXPECT_EQ(read.path, c.path);
    EXPECT_EQ(read.name, c.name);
    EXPECT_EQ(read.title, c.title);
    if (!c.parsed) {
      EXPECT_EQ(read.text, text.utf8(c.line));
    }
  }
}

// The line the cut writes reads back as the parts it was written from; the
// path is right-aligned in 20 columns and never cut.
TEST(ListingLine, ReadsBackTheLineTheCutWrites) {
  struct Case {
    std::string path, name, title;  // UTF-8; written in Shift-JIS
    std::string line;               // as written, without its CR LF
  };
  const Case cases[] = {
      {"C2415304.TXT", "森野", "雪の日", "        C2415304.TXT : 森野 さん [ 雪の日 ]"},
      {"abcdefg/C2415304.HTM", "森野", "雪", "abcdefg/C2415304.HTM : 森野 さん [ 雪 ]"},
      {"longwriter/C2415304.HTM", "川端 健", "Re: 雪",
       "longwriter/C2415304.HTM : 川端 健 さん [ Re: 雪 ]"},
      {"C2415304.TXT", "", "", "        C2415304.TXT :  さん [  ]"},
      {"C2415304.TXT", "森", "話 さん [ 続 ]", "        C2415304.TXT : 森 さん [ 話 さん [ 続 ] ]"},
  };
  ListingText text;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    MemoryHost host;
    {
      OutStream lst(host.open_write("LST.TXT", OpenMode::kTruncate));
      write_listing_line(lst, c.path, sjis(c.name), sjis(c.title));
    }
    ASSERT_EQ(host.files["LST.TXT"], sjis(c.line) + "\r\n");
    ListingLine read = read_listing_line(sjis(c.line), text);
    EXPECT_TRUE(read.parsed);
    EXPECT_EQ(read.path, c.path);
    EXPECT_EQ(read.name, c.name);
    EXPECT_EQ(read.title, c.title);
  }
}

// A -u line keeps the bytes that did not convert, and is still UTF-8; a
// Shift-JIS line whose bytes happen to hold valid UTF-8 is still Shift-JIS.
TEST(ListingLine, TellsUtf8LinesWithStrayBytes) {
  struct Case {
    std::string line;
    bool utf8;
  };
  const Case cases[] = {
      {"        C2415304.TXT : 森野 さん [ 雪\x85@ ]", true},
      {"        C2415304.TXT : \x81 さん [ \x85@\x85@\x85@ ]", true},  // more stray than valid
      {"        C2415304.TXT : 森野 さん [ 雪 ]", true},
      {sjis("        C2415304.TXT : 森野 さん [ 雪 ]"), false},
      // "ﾃ亜" is C3 88 9F: a valid two-byte UTF-8 character and a stray byte.
      {sjis("        C2415304.TXT : ﾃ亜ﾃ亜ﾃ亜 さん [ ﾃ亜ﾃ亜 ]"), false},
      // Neither marker: the valid characters must outnumber the stray bytes.
      {"メモ \x85 あとで", true},
      {sjis("メモ あとで"), false},
  };
  ListingText text;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(is_utf8_listing(c.line), c.utf8);
  }
  ListingLine read = read_listing_line(cases[0].line, text);
  EXPECT_TRUE(read.parsed);
  EXPECT_TRUE(read.utf8);
  EXPECT_EQ(read.path, "C2415304.TXT");
  EXPECT_EQ(read.name, "森野");
  EXPECT_EQ(read.title, "雪\uFFFD@");
}

TEST(ListingLine, TellsUtf8FromShiftJis) {
  EXPECT_TRUE(is_utf8_text("森野"));
  EXPECT_FALSE(is_utf8_text(sjis("森野")));
  EXPECT_FALSE(is_utf8_text(sjis("ｱｲｳｴｵ")));   // half-width katakana
  EXPECT_FALSE(is_utf8_text("plain ASCII"));   // the same in both
  EXPECT_FALSE(is_utf8_text("\xC0\xAF"));      // an overlong '/'
  EXPECT_FALSE(is_utf8_text("\xED\xA0\x80"));  // a surrogate
  EXPECT_FALSE(is_utf8_text("\xE6\xA3"));      // cut short
  EXPECT_TRUE(is_utf8_text("\xF0\x9F\x98\x80"));
  ListingText text;
  EXPECT_EQ(text.utf8(sjis("森野")), "森野");
  EXPECT_EQ(text.utf8("森野"), "森野");
  EXPECT_EQ(text.utf8("a\x81"), "a\xEF\xBF\xBD");  // a lone lead byte
}

// Shift-JIS text is converted character by character from a table of the
// host converter's answers: every code, alone and in one long text, and
// codes the converter does not take, give what the converter gives.
TEST(ListingLine, ConvertsEveryCodeAsTheHostConverterDoes) {
  std::unique_ptr<TextConverter> host =
      open_text_converter(TextEncoding::kCp932, TextEncoding::kUtf8);
  if (!host) GTEST_SKIP() << "the host has no CP932 converter";
  ListingText text;
  std::string all_codes, all_utf8;
  for (int lead = 0x80; lead < 0x100; ++lead) {
    for (int trail = 0x00; trail < 0x100; ++trail) {
      std::string code(1, static_cast<char>(lead));
      if (is_sjis_lead(static_cast<unsigned char>(lead)))
        code += static_cast<char>(trail);
      else if (trail > 0)
        break;
      std::string want;
      host->convert(code, want);
      if (!is_utf8_text(want)) continue;  // kept bytes, shown as U+FFFD either way
      ASSERT_EQ(text.utf8(code, false), want) << std::hex << lead << " " << trail;
      if (trail >= 0x40) {
        all_codes += code + "a";
        all_utf8 += want + "a";
      }
    }
  }
  EXPECT_EQ(text.utf8(all_codes, false), all_utf8);
  // A code CP932 leaves unassigned, and a lone lead byte, among others: the
  // converter takes the whole text, its kept bytes shown as U+FFFD.
  EXPECT_EQ(text.utf8(sjis("森") + "\x85\x40" + sjis("野"), false), "森\xEF\xBF\xBD@野");
  EXPECT_EQ(text.utf8(sjis("森野") + "\x81", false), "森野\xEF\xBF\xBD");
}

// --- What the pages show -----------------------------------------------------

TEST(IndexText, EscapesMarkupButKeepsTheBoardsEntities) {
  const std::pair<std::string, std::string> cases[] = {
      {"<b>\"x\"</b>", "&lt;b&gt;&quot;x&quot;&lt;/b&gt;"},
      {"&lt;b&gt; &amp; &quot;", "&lt;b&gt; &amp; &quot;"},
      {"&nbsp;&#39;&#x263A;&#X263a;", "&nbsp;&#39;&#x263A;&#X263a;"},
      {"AT&T & &; &#; &#x; &#12 &amp", "AT&amp;T &amp; &amp;; &amp;#; &amp;#x; &amp;#12 &amp;amp"},
      {"&lt", "&amp;lt"},
      {"さん [ ]", "さん [ ]"},
  };
  for (const auto& [text, html] : cases) {
    std::string out;
    append_escaped(out, text);
    EXPECT_EQ(out, html) << text;
  }
}

TEST(IndexText, DateFromThePostFilesName) {
  const std::pair<std::string, std::string> cases[] = {
      {"C2415304.TXT", "12月24日 15:30:4x"},
      {"10309151.HTM", "1月3日 09:15:1x"},
      {"A0100000.TXT", "10月1日 00:00:0x"},
      {"J1012345.TXT", "19月10日 12:34:5x"},  // a value attribute with month 19
      {"00100000.TXT", "0月1日 00:00:0x"},
      {"C24.TXT", "12月24日"},  // a value date cut short by the header's end
      {"C2415.TXT", "12月24日 15"},
      {"C2415304", "12月24日 15:30:4x"},
      {"x2415304.TXT", ""},
      {"C24a5304.TXT", ""},
      {"C2.TXT", ""},
      {"INDEX.HTM", ""},
  };
  for (const auto& [file, date] : cases) EXPECT_EQ(date_of(file), date) << file;
}

// --- Threads --------------------------------------------------------------

TEST(ThreadSubject, LeavesOutEveryReplyMark) {
  const std::pair<std::string, std::string> cases[] = {
      {"雪", "雪"},
      {"Re: 雪", "雪"},
      {"RE: 雪", "雪"},
      {"re: 雪", "雪"},
      {"Re:雪", "雪"},
      {"Re^2: 雪", "雪"},
      {"Re^12:雪", "雪"},
      {"Re(3): 雪", "雪"},
      {"Re[2]: 雪", "雪"},
      {"Re> 雪", "雪"},
      {"Re&gt; 雪", "雪"},  // the board's own way to write "Re>"
      {"Re＞雪", "雪"},
      {"Ｒｅ：雪", "雪"},
      {"ＲＥ：雪", "雪"},
      {"Ｒｅ：　雪", "雪"},  // a full-width blank after it
      {"Re：雪", "雪"},
      {"Re: Re: Re: 雪", "雪"},
      {"Re:Re^2:Ｒｅ：Re(4): Re> 雪", "雪"},
      {"  Re: \t 雪", "雪"},
      {"Re:", ""},
      {"Re: Re:  ", ""},
      // Not reply marks: the rest of the title is kept as it is.
      {"Reply: 雪", "Reply: 雪"},
      {"Re 雪", "Re 雪"},
      {"Re^: 雪", "Re^: 雪"},
      {"Re(x): 雪", "Re(x): 雪"},
      {"Re(2) 雪", "Re(2) 雪"},
      {"rE: 雪", "rE: 雪"},
      {"雪 Re: 雪", "雪 Re: 雪"},
      {"Re: 雪 ", "雪 "},
  };
  for (const auto& [title, subject] : cases) EXPECT_EQ(thread_subject(title), subject) << title;
}

// Where a post file's index page is, for the pages that link to it.
TEST(IndexText, IndexPageOfAPostFile) {
  MemoryHost host;
  EXPECT_EQ(index_page_of("C2415304.HTM", host), "INDEX.HTM");
  EXPECT_EQ(index_page_of("mori/C2415304.HTM", host), "mori/INDEX.HTM");
}

class IndexCaseTest : public ::testing::TestWithParam<IndexCase> {};

TEST_P(IndexCaseTest, InMemory) {
  const IndexCase& c = GetParam();
  expect_pages(c, run_in_memory(c.args, c.inputs), run_in_memory(without_index(c.args), c.inputs));
}

INSTANTIATE_TEST_SUITE_P(Runs, IndexCaseTest, ::testing::ValuesIn(IndexCases()),
                         [](const auto& row) { return row.param.name; });

TEST(IndexRuns, TwoRunsIntoOneDirectory) {
  check_two_runs(&run_in_memory);
}

TEST(IndexRuns, ThreeRunsOverOneLog) {
  check_repeated_runs(&run_in_memory);
}

TEST(IndexRuns, IndexAlone) {
  check_index_alone(&run_in_memory);
}

// The lines of many posts in many directories, with repeats and lines of
// both encodings: the pages are the same however few lines are kept at a
// time (down to one per pass over LST.TXT).
TEST(IndexRuns, PagesDoNotDependOnTheWindow) {
  auto pages = [](size_t window) {
    MemoryHost host;
    std::string lst;
    for (int i = 0; i < 40; ++i) {
      std::string dir = i % 3 == 0 ? "" : "d" + std::to_string(i % 4) + "/";
      std::string file = "C01" + std::to_string(1000 + i) + "0.TXT";
      std::string title = i % 5 == 0 ? "題" + std::to_string(i) : "Re: 題" + std::to_string(i % 5);
      std::string line =
          i % 2 ? lst_line(dir + file, sjis("森"), sjis(title)) : lst_line(dir + file, "森", title);
      lst += line + (i % 7 == 0 ? line : "") + (i % 11 == 0 ? "memo\r\n\r\n" : "");
      if (!dir.empty()) host.dirs.insert(dir.substr(0, dir.size() - 1));
      if (i % 6 != 0) host.files[dir + file] = "x";
    }
    host.files["LST.TXT"] = lst;
    std::vector<IndexFailure> failures;
    EXPECT_EQ(write_index_pages(host, failures, nullptr, window), 1);
    EXPECT_TRUE(failures.empty());
    return host.files;
  };
  FileMap whole = pages(kWindowBytes);
  EXPECT_EQ(whole.count("d1/THREAD.HTM"), 1u);
  EXPECT_NE(whole["THREAD.HTM"].find(">題1 ("), std::string::npos);
  for (size_t window : {1, 100, 1000}) EXPECT_EQ(pages(window), whole) << window;
}

// --- Failures ----------------------------------------------------------------

// An index page of an earlier run, which a run replaces.
const std::string kOldIndex = "<meta name=\"generator\" content=\"vantelle\">old index";

// Runs -i over the two-post log on an in-memory host prepared by `setup`.
RunResult run_with(void (*setup)(MemoryHost&), std::vector<std::string> args = {"-i", "a.log"}) {
  MemoryHost host;
  host.files["a.log"] = kLog;
  host.files["INDEX.HTM"] = kOldIndex;
  host.files["THREAD.HTM"] = kOldIndex;
  setup(host);
  RunState st(host);
  RunResult result;
  args.insert(args.begin(), "vantelle");
  result.status = run_vantelle(st, args);
  result.console = host.console;
  result.files = host.files;
  result.errors = host.errors;
  return result;
}

// No temporary file is left behind.
void expect_no_temporary_file(const FileMap& files) {
  for (const auto& [path, data] : files) EXPECT_EQ(path.find(".TMP."), std::string::npos) << path;
}

TEST(IndexFailures, TheOldIndexStaysWholeAndTheRunFails) {
  struct Failure {
    void (*setup)(MemoryHost&);
    std::string errors;
  };
  const Failure failures[] = {
      {[](MemoryHost& h) { h.write_capacity["INDEX.TMP.4242.0"] = 100; },
       "vantelle: INDEX.TMP.4242.0: No space left on device\n"},
      {[](MemoryHost& h) { h.fail_open.insert("INDEX.TMP.4242.0"); },
       "vantelle: INDEX.TMP.4242.0: Permission denied\n"},
      // The old page cannot be read, so it cannot be told to be the tool's.
      {[](MemoryHost& h) { h.fail_open.insert("INDEX.HTM"); },
       "vantelle: INDEX.HTM: Permission denied\n"},
      {[](MemoryHost& h) { h.files["INDEX.HTM"] = "<html>the user's own</html>"; },
       "vantelle: INDEX.HTM: not written by vantelle; left as it is\n"},
      {[](MemoryHost& h) { h.fail_read_after["LST.TXT"] = 10; },
       "vantelle: LST.TXT: Input/output error\n"},
  };
  for (const Failure& f : failures) {
    MemoryHost fresh;
    f.setup(fresh);
    RunResult r = run_with(f.setup);
    EXPECT_EQ(r.files["INDEX.HTM"],
              fresh.files.count("INDEX.HTM") ? fresh.files["INDEX.HTM"] : kOldIndex);
    expect_no_temporary_file(r.files);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.console, banner() + file_header("a.log") + listing1() + listing2());
    EXPECT_EQ(r.errors, f.errors);
  }
}

// LST.TXT read again while the pages are written must hold the lines the
// first reading counted: when it fails or another file took its place,
// every page keeps its old version.
TEST(IndexFailures, ListingThatChangesWhileThePagesAreWritten) {
  class ChangingListing : public MemoryHost {
   public:
    std::unique_ptr<ReadFile> open_read(const std::string& path) override {
      if (path == "LST.TXT" && ++opens == 2) files[path] = replacement;
      return MemoryHost::open_read(path);
    }
    int opens = 0;
    std::string replacement;
  };
  const std::string lst = lst_line("C2415304.TXT", sjis("森野"), sjis("一"));
  for (const std::string& replacement :
       {std::string(), lst_line("C2415304.TXT", sjis("森野"), sjis("一つ")), "x\r\n" + lst}) {
    ChangingListing host;
    host.files = {{"LST.TXT", lst}, {"C2415304.TXT", "x"}, {"INDEX.HTM", kOldIndex}};
    host.replacement = replacement;
    std::vector<IndexFailure> failures;
    EXPECT_EQ(write_index_pages(host, failures), 0);
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].path, "LST.TXT");
    EXPECT_EQ(failures[0].reason, "changed while the index was written");
    EXPECT_EQ(host.files["INDEX.HTM"], kOldIndex);
    EXPECT_EQ(host.files.count("THREAD.HTM"), 0u);
    expect_no_temporary_file(host.files);
  }
}

// An interrupted run stops without an index: the old one stays whole, and
// the next run's index covers what this one listed.
TEST(IndexFailures, InterruptedRunLeavesTheOldIndex) {
  RunResult r = run_with([](MemoryHost& h) { h.interrupt_after_writes = 1; });
  EXPECT_EQ(r.files["INDEX.HTM"], kOldIndex);
  expect_no_temporary_file(r.files);
  EXPECT_EQ(r.status, 128 + 2);
}

// An interrupt while the pages are written: each temporary file goes, the
// old pages stay, and the run says so with status 130. The first write is
// that of the first page; the next writes are those of later pages.
TEST(IndexFailures, InterruptWhileThePagesAreWritten) {
  const std::string lst = lst_line("mori/C2415304.TXT", sjis("森野"), sjis("一")) +
                          lst_line("C2508000.TXT", sjis("川端"), sjis("二"));
  for (size_t writes = 1; writes <= 4; ++writes) {
    SCOPED_TRACE(writes);
    MemoryHost host;
    host.files = {{"LST.TXT", lst},          {"mori/C2415304.TXT", "x"},
                  {"C2508000.TXT", "x"},     {"INDEX.HTM", kOldIndex},
                  {"THREAD.HTM", kOldIndex}, {"mori/INDEX.HTM", kOldIndex}};
    host.dirs.insert("mori");
    FileMap before = host.files;
    host.interrupt_after_writes = writes;
    RunState st(host);
    EXPECT_EQ(run_vantelle(st, {"vantelle", "-i"}), 130);
    EXPECT_EQ(host.files, before);
    EXPECT_EQ(host.errors, "vantelle: interrupted\n");
    EXPECT_EQ(host.console, banner());
  }
}

// The run stops writing at once, also within a page of many writes: at
// most what the interrupted page holds back is written after it.
TEST(IndexFailures, InterruptStopsTheWritingAtOnce) {
  std::string lst;
  for (int i = 0; i < 40000; ++i) lst += lst_line("C0101000.TXT", "x", std::to_string(i));
  for (size_t writes : {1, 3}) {
    MemoryHost host;
    host.files = {{"LST.TXT", lst}, {"C0101000.TXT", "x"}};
    host.interrupt_after_writes = writes;
    RunState st(host);
    EXPECT_EQ(run_vantelle(st, {"vantelle", "-i"}), 130);
    EXPECT_LE(host.calls(HostCall::kWrite), writes + 1);
    EXPECT_EQ(host.files.size(), 2u);
  }
}

}  // namespace
}  // namespace vantelle::test
