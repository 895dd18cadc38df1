// Reading real files through the system host: regular files are mapped and
// read in place, other files are streamed, and a mapped file that another
// program cuts short ends where it now ends, even when the bytes past its
// new end were handed out already (their pages then read as zeros): no
// such byte reaches a line, and the run is not killed.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>

#include "cutting/run_state.h"
#include "driver/command_line.h"
#include "io/line_reader.h"
#include "platform/posix_host.h"
#include "platform/system_host.h"
#include "support/cut_case.h"
#include "support/two_posts.h"

namespace fs = std::filesystem;

namespace vantelle {
namespace {

using test::FileMap;
using test::kPost1;
using test::kPost2;
using test::read_file;
using test::run_in_memory;
using test::RunResult;
using test::usage;

// The bytes the decoding reader examines in its first run.
constexpr size_t kExamine = 256 * 1024;

class MappedFileTest : public testing::Test {
 protected:
  MappedFileTest() {
    std::random_device rd;
    dir_ = fs::temp_directory_path() / ("vantelle-map-" + std::to_string(rd()));
    fs::create_directories(dir_);
  }
  ~MappedFileTest() override { fs::remove_all(dir_); }

  std::string write(const std::string& name, const std::string& data) {
    std::string path = (dir_ / name).string();
    std::ofstream(path, std::ios::binary) << data;
    return path;
  }

  std::unique_ptr<Host> host_ = make_system_host();
  fs::path dir_;
};

std::vector<std::string> lines_of(ReadFile& file) {
  LineReader reader(file, true);
  std::vector<std::string> lines;
  while (!reader.eof()) lines.emplace_back(reader.next_line());
  return lines;
}

TEST_F(MappedFileTest, RegularFilesAreReadInPlaceOthersAsAStream) {
  std::unique_ptr<ReadFile> log = host_->open_read(write("a.log", "abc\r\ndef<br>ghi"));
  ASSERT_TRUE(log);
  EXPECT_TRUE(log->in_place());
  EXPECT_EQ(lines_of(*log), (std::vector<std::string>{"abc", "def", "ghi"}));

  // An empty file has nothing to map.
  std::unique_ptr<ReadFile> empty = host_->open_read(write("empty.log", ""));
  ASSERT_TRUE(empty);
  EXPECT_FALSE(empty->in_place());
  EXPECT_EQ(lines_of(*empty), (std::vector<std::string>{""}));

  std::string fifo = (dir_ / "fifo").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::unique_ptr<ReadFile> pipe = host_->open_read(fifo);
  ASSERT_TRUE(pipe);
  EXPECT_FALSE(pipe->in_place());
}

TEST_F(MappedFileTest, ReadsTheLengthAtOpenAndCopiesForRead) {
  std::string path = write("a.log", "one\r\ntwo");
  std::unique_ptr<ReadFile> file = host_->open_read(path);
  ASSERT_TRUE(file && file->in_place());
  std::ofstream(path, std::ios::binary | std::ios::app) << "\r\nthree";
  char buf[4];
  size_t got = 0;
  ASSERT_EQ(file->read(buf, sizeof buf, &got), ReadStatus::kData);
  EXPECT_EQ(std::string(buf, got), "one\r");
  EXPECT_EQ(lines_of(*file), (std::vector<std::string>{"", "two"}));
}

TEST_F(MappedFileTest, PagesLostWhileMappedGiveZerosAndAReadError) {
  const size_t kSize = 256 * 1024, kKept = 8 * 1024;
  std::string path = write("a.log", std::string(kSize, 'x'));
  std::unique_ptr<ReadFile> file = host_->open_read(path);
  ASSERT_TRUE(file && file->in_place());
  const char* run = nullptr;
  size_t got = 0;
  ASSERT_EQ(file->read_in_place(64 * 1024, &run, &got), ReadStatus::kData);
  ASSERT_EQ(got, 64 * 1024u);
  EXPECT_EQ(run[kKept - 1], 'x');

  fs::resize_file(path, kKept);
  // The pages past the new end are gone; touching them does not kill the run.
  EXPECT_EQ(run[32 * 1024], '\0');
  EXPECT_EQ(file->intact_length(), kKept);
  EXPECT_EQ(file->read_in_place(64 * 1024, &run, &got), ReadStatus::kError);
  EXPECT_EQ(got, 0u);
  EXPECT_EQ(file->error(), kCutShort);
}

// A mapped file passed on, that is cut to `cut` bytes right after its
// `runs`-th run was handed out: before the reader looks at that run, as
// another program may do at any time.
class CutAfterRuns : public ReadFile {
 public:
  CutAfterRuns(std::unique_ptr<ReadFile> file, std::string path, size_t runs, size_t cut)
      : file_(std::move(file)), path_(std::move(path)), runs_(runs), cut_(cut) {}

  ReadStatus read(char* buf, size_t size, size_t* got) override {
    return file_->read(buf, size, got);
  }
  bool in_place() const override { return true; }
  ReadStatus read_in_place(size_t size, const char** data, size_t* got) override {
    ReadStatus status = file_->read_in_place(size, data, got);
    if (--runs_ == 0) fs::resize_file(path_, cut_);
    return status;
  }
  void release_before(size_t offset) override { file_->release_before(offset); }
  size_t intact_length() const override { return file_->intact_length(); }
  std::string error() const override { return file_->error(); }
  std::string identity() const override { return file_->identity(); }

 private:
  std::unique_ptr<ReadFile> file_;
  std::string path_;
  size_t runs_;
  size_t cut_;
};

// Lines of "line NNNNN" and some text, `bytes` of them in all.
std::string numbered_lines(size_t bytes) {
  std::string text;
  for (size_t i = 0; text.size() < bytes; ++i) {
    std::string n = std::to_string(100000 + i).substr(1);
    text += "line " + n + " " + std::string(40, 'a' + i % 26) + "\r\n";
  }
  return text.substr(0, bytes);
}

std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
    lines.push_back(text.substr(start, end - start));
  }
  lines.push_back(text.substr(start));
  return lines;
}

// The reader ends at the byte the file was cut at: the bytes past it that
// were handed out read as zeros (the rest of the cut page, then pages put
// in for lost ones), and none of them reaches a line. Cuts in the first
// run and in a later one, in the last page of the file (no page is lost,
// only zeroed) and many pages before its end.
TEST_F(MappedFileTest, FileCutShortAfterItsRunWasHandedOutEndsAtTheCut) {
  struct Row {
    size_t size, runs, cut;
  };
  for (const Row& row : {Row{300000, 1, 100003}, Row{3000000, 2, 1500007}, Row{10000, 1, 9000},
                         Row{3000000, 2, 2999999}}) {
    SCOPED_TRACE(std::to_string(row.size) + " cut at " + std::to_string(row.cut));
    const std::string text = numbered_lines(row.size);
    std::string path = write("a.log", text);
    std::unique_ptr<ReadFile> mapped = host_->open_read(path);
    ASSERT_TRUE(mapped && mapped->in_place());
    CutAfterRuns file(std::move(mapped), path, row.runs, row.cut);
    LineReader reader(file, true);
    std::vector<std::string> lines;
    while (!reader.eof()) lines.emplace_back(reader.next_line());
    EXPECT_EQ(lines, split_lines(text.substr(0, row.cut)));
    EXPECT_TRUE(reader.failed());
    EXPECT_EQ(reader.error(), kCutShort);
  }
}

// The system host, with the log cut short through the seam of its reads.
class CuttingHost : public PosixHost {
 public:
  CuttingHost(size_t runs, size_t cut) : runs_(runs), cut_(cut) {}

  std::unique_ptr<ReadFile> open_read(const std::string& path) override {
    std::unique_ptr<ReadFile> file = PosixHost::open_read(path);
    if (path != "a.log" || !file) return file;
    return std::make_unique<CutAfterRuns>(std::move(file), path, runs_, cut_);
  }
  void console_write(std::string_view text) override { console.append(text); }
  void console_write_name(std::string_view name) override { console.append(name); }
  void console_flush() override {}
  void error_write(std::initializer_list<Text> parts) override {
    for (const Text& part : parts) errors.append(part.text);
    errors += '\n';
  }

  std::string console, errors;

 private:
  size_t runs_, cut_;
};

// A whole cut of a log that is cut short while it is read: the post being
// cut ends at the cut byte, exactly as a clean cut of what the log then
// held, and the read error says why.
TEST_F(MappedFileTest, CutOfALogCutShortWhileItIsReadEndsItsPostAtTheCut) {
  const std::string log =
      "before\r\n" + kPost1 + numbered_lines(150000) + kPost2 + numbered_lines(2500000);
  for (size_t cut : {size_t{200003}, size_t{1000003}}) {
    SCOPED_TRACE(cut);
    for (const auto& entry : fs::directory_iterator(dir_)) fs::remove(entry.path());
    write("a.log", log);
    RunResult clean = run_in_memory({"a.log"}, {{"a.log", log.substr(0, cut)}});
    std::string cwd = fs::current_path();
    ASSERT_EQ(::chdir(dir_.c_str()), 0);
    int status;
    CuttingHost host(cut < kExamine ? 1 : 2, cut);
    {
      RunState st(host);
      status = run_vantelle(st, {"vantelle", "a.log"});
    }
    ASSERT_EQ(::chdir(cwd.c_str()), 0);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(host.errors, "vantelle: a.log: the file was cut short while it was read\n");
    size_t message = host.console.find("in_file read error !!\n");
    ASSERT_NE(message, std::string::npos);
    EXPECT_EQ(host.console.substr(0, message) + host.console.substr(message + 22),
              clean.console + usage());
    clean.files.erase("a.log");
    FileMap files;
    for (const auto& entry : fs::directory_iterator(dir_)) {
      std::string name = entry.path().filename().string();
      if (name != "a.log") files[name] = read_file(entry.path());
    }
    EXPECT_EQ(files, clean.files);
  }
}

TEST_F(MappedFileTest, FileCutShortBeforeItIsReadFailsWhereItNowEnds) {
  std::string path = write("a.log", std::string(100000, 'x'));
  std::unique_ptr<ReadFile> file = host_->open_read(path);
  ASSERT_TRUE(file && file->in_place());
  fs::resize_file(path, 5);
  const char* run = nullptr;
  size_t got = 0;
  ASSERT_EQ(file->read_in_place(1 << 20, &run, &got), ReadStatus::kData);
  EXPECT_EQ(std::string(run, got), "xxxxx");
  EXPECT_EQ(file->read_in_place(1 << 20, &run, &got), ReadStatus::kError);
  EXPECT_EQ(file->error(), kCutShort);
}

}  // namespace
}  // namespace vantelle
