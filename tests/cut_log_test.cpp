// Whole cuts on the in-memory host where the host fails: opens, reads,
// writes and closes. Each failure is reported once, the rest of the output
// stays complete, and the exit status says that something was lost.
#include <gtest/gtest.h>

#include "cutting/body_lines.h"
#include "cutting/run_state.h"
#include "cutting/write_text.h"
#include "driver/command_line.h"
#include "support/cut_case.h"
#include "support/guarded.h"
#include "support/memory_host.h"
#include "support/scan_paths.h"
#include "support/sjis.h"
#include "support/two_posts.h"

namespace vantelle::test {
namespace {

std::string lst_text() {
  return lst_line("C2415304.TXT", sjis("森野"), sjis("一")) +
         lst_line("C2508000.TXT", sjis("川端"), sjis("二"));
}

struct FaultyRun {
  MemoryHost host;
  int status = -1;

  explicit FaultyRun(const std::string& log = kLog) { host.files["a.log"] = log; }
  void cut(std::vector<std::string> args = {"vantelle", "a.log"}) {
    RunState st(host);
    status = run_vantelle(st, args);
  }
};

// A failure of one file that leaves the others be (a full disk would stop
// the run: see full_disk_test.cpp).
TEST(CutFaults, FullPostFileIsReportedAtItsCloseAndTheRestIsComplete) {
  FaultyRun run;
  run.host.write_capacity["C2415304.TXT"] = 10;
  run.host.full_kind = FailureKind::kOther;
  run.cut();
  EXPECT_EQ(run.host.console, banner() + file_header("a.log") + listing1() +
                                  "out_file write error !!\n" + listing2() + usage());
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.host.files["C2415304.TXT"], kPost1.substr(0, 10));
  EXPECT_EQ(run.host.files["C2508000.TXT"], kPost2 + "\r\n");
  EXPECT_EQ(run.host.files["JUNK.TXT"], "before\r\n");
  EXPECT_EQ(run.host.files["LST.TXT"], lst_text());
}

TEST(CutFaults, FullJunkAndListingFilesAreReportedOnce) {
  for (const char* path : {"JUNK.TXT", "LST.TXT"}) {
    SCOPED_TRACE(path);
    FaultyRun run;
    run.host.write_capacity[path] = 0;
    run.cut();
    std::string name = std::string(path) == "JUNK.TXT" ? "junk_file" : "lst_file";
    EXPECT_EQ(run.host.console, banner() + file_header("a.log") + listing1() + listing2() + name +
                                    " write error !!\n" + usage());
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.host.files["C2415304.TXT"], kPost1);
    EXPECT_EQ(run.host.files["C2508000.TXT"], kPost2 + "\r\n");
  }
}

// The system's reason for a failed write or close reaches standard error,
// under -u too, where the files are written through the UTF-8 conversion.
TEST(CutFaults, FailedWriteOrCloseGivesItsReasonInBothEncodings) {
  for (const char* encoding : {"-u0", "-u"}) {
    for (const char* path : {"C2415304.TXT", "JUNK.TXT", "LST.TXT"}) {
      SCOPED_TRACE(std::string(path) + " " + encoding);
      FaultyRun run;
      run.host.write_capacity[path] = 3;
      run.cut({"vantelle", encoding, "a.log"});
      EXPECT_EQ(run.host.errors, "vantelle: " + std::string(path) + ": No space left on device\n");
      EXPECT_EQ(run.status, 1);
    }
    SCOPED_TRACE(std::string("close ") + encoding);
    FaultyRun run;
    run.host.fail_call = HostCall::kClose;
    run.host.fail_nth = 1;
    run.cut({"vantelle", encoding, "a.log"});
    EXPECT_EQ(run.host.errors, "vantelle: C2415304.TXT: Input/output error\n");
  }
}

TEST(CutFaults, FailingClosesAreEachReported) {
  FaultyRun run;
  run.host.fail_close = true;
  run.cut();
  EXPECT_EQ(run.host.console, banner() + file_header("a.log") + listing1() +
                                  "out_file write error !!\n" + listing2() +
                                  "out_file write error !!\njunk_file write error !!\n"
                                  "lst_file write error !!\n" +
                                  usage());
  EXPECT_EQ(run.status, 1);
}

// A post file held back by a comment is still the post's file: a failure
// at its close, at the next post or at the end of the file, is reported
// under that name.
TEST(CutFaults, FailingCloseOfAHeldPostFileIsReportedAsThePostFile) {
  const std::string held = "before\r\n" + kPost1 + sjis("＝＝＝＋＋＋＝＝＝\r\n感想\r\n");
  struct Row {
    const char* name;
    std::string log;
    std::string after;  // the console after the failure
  };
  for (const Row& row : {Row{"closed by the next post", held + kPost2, listing2()},
                         Row{"closed by the end of the file", held, ""}}) {
    SCOPED_TRACE(row.name);
    FaultyRun run(row.log);
    run.host.fail_call = HostCall::kClose;
    run.host.fail_nth = 1;
    run.cut({"vantelle", "-c", "a.log"});
    EXPECT_EQ(run.host.nth_failed_path, "C2415304.TXT");
    EXPECT_EQ(run.host.console, banner() + file_header("a.log") + listing1() +
                                    "out_file write error !!\n" + row.after + usage());
    EXPECT_EQ(run.status, 1);
  }
}

TEST(CutFaults, ReadErrorEndsTheFileAndWhatWasReadIsCut) {
  FaultyRun run;
  size_t cut_at = kLog.find(sjis("本文二")) + 2;  // inside the second post's body line
  run.host.fail_read_after["a.log"] = cut_at;
  run.cut();
  EXPECT_EQ(run.host.console, banner() + file_header("a.log") + listing1() + listing2() +
                                  "in_file read error !!\n" + usage());
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.host.files["C2508000.TXT"],
            kPost2.substr(0, kPost2.size() - 8) + sjis("本") + "\r\n");
}

TEST(CutFaults, OpenErrorsInOrderOfOpening) {
  struct Row {
    const char* failing;
    const char* message;
  };
  for (Row row :
       {Row{"a.log", "in_file open error !!\n"}, Row{"LST.TXT", "lst_file open error !!\n"},
        Row{"JUNK.TXT", "junk_file open error !!\n"}}) {
    SCOPED_TRACE(row.failing);
    FaultyRun run;
    run.host.fail_open.insert(row.failing);
    run.cut();
    EXPECT_EQ(run.host.console, banner() + file_header("a.log") + row.message + usage());
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.host.files.count("C2415304.TXT"), 0u);
  }
}

TEST(CutFaults, OneFailedFileAmongGoodOnesGivesStatusOneWithoutUsage) {
  FaultyRun run;
  run.host.files["b.log"] = "x";
  run.host.fail_open.insert("a.log");
  run.cut({"vantelle", "a.log", "b.log"});
  EXPECT_EQ(run.host.console,
            banner() + file_header("a.log") + "in_file open error !!\n" + file_header("b.log"));
  EXPECT_EQ(run.status, 1);
}

}  // namespace
}  // namespace vantelle::test

namespace vantelle::test {
namespace {

// Cuts `log` line by line, and again with body lines taken from the read
// block on every scan path, the log read with read and read in place; every
// cut must leave the same bytes everywhere.
void expect_block_bodies_match_lines(const std::string& log, const std::string& options) {
  auto cut = [&](bool block, size_t in_place_run) {
    MemoryHost host;
    host.in_place_run = in_place_run;
    host.files["a.log"] = log;
    RunState st(host);
    st.options.block_bodies = block;
    std::vector<std::string> args = {"vantelle"};
    if (!options.empty()) args.push_back(options);
    args.push_back("a.log");
    run_vantelle(st, args);
    return std::make_pair(host.files, host.console);
  };
  const auto by_lines = cut(false, 0);
  for (ScanPath path : scan_paths()) {
    ScanPathScope scope(path);
    for (size_t in_place_run : {size_t{0}, size_t{4093}}) {
      SCOPED_TRACE("path " + std::to_string(static_cast<int>(path)) + " run " +
                   std::to_string(in_place_run));
      const auto by_block = cut(true, in_place_run);
      EXPECT_EQ(by_block.first, by_lines.first);
      EXPECT_EQ(by_block.second, by_lines.second);
    }
  }
}

TEST(BlockBodies, SameBytesAsCuttingLineByLine) {
  const std::string head = kPost1.substr(0, kPost1.find(sjis("本文一")));
  const std::string lines[] = {
      "plain text",      "a<br>b<BR>c<Br>d<bR>e", "open <b tag<br>next",
      "x &amp",          "x &lt;&gt;&quot;&",     "&nbsp; &#39; &;",
      "<p>then more<p>", "a\rb\nc\r\nd",          "<hr",
      "tail <",          sjis("全角＆テキスト"),  "AT&T <b>x</b>",
      "a&amp<br>b&lt",
  };
  std::string many_entities;
  for (int i = 0; i < 80; ++i) many_entities += "&amp;";
  // A header with "pre" keeps CR LF line ends in library pages, which then
  // take the fast path from the first body line on.
  std::string pre_head = head;
  pre_head.insert(pre_head.find("<p>"), "<pre>");
  for (const char* options : {"", "-l"}) {
    for (const std::string& post_head : {head, pre_head}) {
      for (size_t pad = 0; pad < 70; ++pad) {
        std::string body = std::string(pad, 'p');
        for (const std::string& line : lines) body += line + "\r\n";
        body += many_entities + "\r\n";
        SCOPED_TRACE(std::string(options) + " pad " + std::to_string(pad));
        expect_block_bodies_match_lines(post_head + body + kPost2, options);
      }
    }
  }
  // Line ends that fall on the boundary of the 256 KiB read block.
  for (size_t shift = 0; shift < 8; ++shift) {
    std::string body;
    while (body.size() < 256 * 1024 - head.size() - 8 + shift) body += "0123456789&amp;<i>\r\n";
    body.resize(256 * 1024 - head.size() - 4 + shift);
    body += "\r\nx<br>\r\ny\r\n";
    SCOPED_TRACE("shift " + std::to_string(shift));
    expect_block_bodies_match_lines(head + body + kPost2, "");
  }
  // Lines of many entities, over more than the room the writer takes from
  // the stream at a time: the room runs out between entities of a line.
  std::string body;
  for (size_t i = 0; body.size() < 200 * 1024; ++i) {
    body += std::string(i % 5, 'e');
    for (int k = 0; k < 300; ++k) body += "&lt;a&nbsp;";
    body += "\r\n";
  }
  expect_block_bodies_match_lines(head + body + kPost2, "");
}

// What the body lines of `text` come to when the cutting loop's way of
// taking them is followed: as many at a time as write_body_lines takes,
// the line where it stops one by one; *rest gets the first line that
// begins with "<hr>", where it ends. The first of them always goes one
// by one: it is read before the reader holds any bytes.
std::string body_lines_of(std::string_view text, std::string* rest, size_t* taken_at_once) {
  MemoryHost host;
  host.files["in"] = "\r\n" + std::string(text);
  std::unique_ptr<ReadFile> file = host.open_read("in");
  LineReader reader(*file, /*split_br=*/true);
  RunState st(host);
  st.out.out_file = std::make_unique<OutStream>(host.open_write("post", OpenMode::kCreateNew));
  reader.next_line();
  *taken_at_once = 0;
  for (;;) {
    *taken_at_once += write_body_lines(st, reader);
    std::string_view line = reader.next_line();
    if (line.starts_with("<hr>") || reader.eof()) {
      *rest = line;
      break;
    }
    write_text(st, line, WriteMode::CRLF, CONVERT);
  }
  EXPECT_TRUE(st.out.out_file->close());
  return host.files["post"];
}

// Body lines written straight into the stream's buffer go on whole when
// the buffer fills and is written out between two entities of a line.
TEST(BlockBodies, LinesGoOnWholeWhenTheStreamsBufferFills) {
  std::string text, want;
  for (size_t i = 0; text.size() < 3 * 1024 * 1024; ++i) {
    std::string pad(i % 7, 'e');
    text += pad;
    want += pad;
    for (int k = 0; k < 40; ++k) {
      text += "&lt;a&nbsp;";
      want += "<a&nbsp;";
    }
    text += "\r\n";
    want += "\r\n";
  }
  text += "<hr>";
  for (ScanPath path : scan_paths()) {
    ScanPathScope scope(path);
    SCOPED_TRACE("path " + std::to_string(static_cast<int>(path)));
    std::string rest;
    size_t at_once;
    std::string written = body_lines_of(text, &rest, &at_once);
    EXPECT_EQ(rest, "<hr>");
    EXPECT_GT(at_once, text.size() / 2);
    EXPECT_TRUE(written == want);  // not EXPECT_EQ: megabytes in a failure
  }
}

// Every byte but a line end, after a known name: a byte taken for a ';'
// that it is not would decode the name, one missed as a stop would not.
TEST(BlockBodies, EveryByteAfterAKnownName) {
  for (ScanPath path : scan_paths()) {
    ScanPathScope scope(path);
    size_t wrong = 0;
    for (int b = 1; b < 256; ++b) {
      if (b == '\r' || b == '\n') continue;
      for (size_t pad = 0; pad < 64; ++pad) {
        std::string line = std::string(pad, 'p') + "&lt" + static_cast<char>(b) + ";";
        std::string text = line + "\r\n" + std::string(100, 'x') + "\r\n<hr>";
        // A '<' there begins a tag that the line's end closes.
        std::string want = b == ';' ? std::string(pad, 'p') + "<;" : b == '<' ? line + ">" : line;
        std::string rest;
        size_t at_once;
        std::string written = body_lines_of(text, &rest, &at_once);
        EXPECT_GE(at_once, line.size() + 2);
        if (written.compare(0, want.size() + 2, want + "\r\n") != 0 && ++wrong <= 3) {
          ADD_FAILURE() << "path " << static_cast<int>(path) << " byte " << b << " pad " << pad;
        }
      }
    }
    EXPECT_EQ(wrong, 0u);
  }
}

// A file held in memory whose bytes end at a guard page: the run of lines
// may look a few bytes past a line's end, never past the file's.
class GuardedFile : public ReadFile {
 public:
  explicit GuardedFile(std::string_view bytes) : bytes_(bytes) {}
  ReadStatus read(char*, size_t, size_t*) override { return ReadStatus::kError; }
  bool in_place() const override { return true; }
  ReadStatus read_in_place(size_t size, const char** data, size_t* got) override {
    *got = std::min(size, bytes_.size() - pos_);
    *data = bytes_.data() + pos_;
    pos_ += *got;
    return *got > 0 ? ReadStatus::kData : ReadStatus::kEnd;
  }

 private:
  std::string_view bytes_;
  size_t pos_ = 0;
};

// Body lines of every length up to a few blocks, ended in each way a line
// can end, each as the last bytes before the guard: a run of lines that
// reads past its three bytes of slack, or past the file, faults.
TEST(BlockBodies, NeverReadPastTheFile) {
  GuardedBytes guarded;
  const std::string endings[] = {"\r", "\n", "\r\n", "<br>", "<BR>", "&amp;", "<b>", "<br"};
  for (ScanPath path : scan_paths()) {
    ScanPathScope scope(path);
    for (size_t size = 0; size < 300; ++size) {
      for (const std::string& ending : endings) {
        std::string text = "\r\n" + std::string(size, 'x') + ending;
        GuardedFile file(guarded.place(text));
        LineReader reader(file, /*split_br=*/true);
        MemoryHost host;
        RunState st(host);
        st.out.out_file =
            std::make_unique<OutStream>(host.open_write("post", OpenMode::kCreateNew));
        reader.next_line();
        while (!reader.eof()) {
          write_body_lines(st, reader);
          write_text(st, reader.next_line(), WriteMode::CRLF, CONVERT);
        }
      }
    }
  }
}

// Another run may append to LST.TXT and JUNK.TXT at the same time: each
// write to them holds whole lines, once they hold more than one buffer.
TEST(Appends, ListingAndJunkAreWrittenInWholeLines) {
  const std::string title(700, 't'), junk_line = std::string(900, 'j') + "\r\n";
  std::string log;
  for (int i = 0; i < 2000; ++i) {
    log += junk_line;
    log += sjis("<hr><b>") + title + sjis("</b>　投稿者：<b>森野</b>\r\n<font>投稿日：12月") +
           std::to_string(10 + i / 100) + sjis("日(木)15時") + std::to_string(10 + i % 50) +
           sjis("分") + std::to_string(10 + i % 2 * 20) + sjis("秒</font><p>\r\n本文") +
           std::to_string(i) + "\r\n<hr>\r\n";
  }
  FaultyRun run(log);
  run.host.record_writes = true;
  run.cut();
  EXPECT_EQ(run.status, 0);
  for (const char* path : {"LST.TXT", "JUNK.TXT"}) {
    SCOPED_TRACE(path);
    const std::string& data = run.host.files[path];
    const std::vector<size_t>& sizes = run.host.write_sizes[path];
    EXPECT_GT(sizes.size(), 1u);
    size_t end = 0;
    for (size_t size : sizes) {
      end += size;
      EXPECT_EQ(data[end - 1], '\n');
    }
    EXPECT_EQ(end, data.size());
  }
}

}  // namespace
}  // namespace vantelle::test
