// Reading real files through the system host: regular files are mapped and
// read in place, other files are streamed, and a mapped file that another
// program cuts short ends where it now ends, or with a read error when its
// lost pages were touched, instead of killing the run.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "io/line_reader.h"
#include "platform/system_host.h"

namespace fs = std::filesystem;

namespace vantelle {
namespace {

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
  EXPECT_EQ(file->read_in_place(64 * 1024, &run, &got), ReadStatus::kError);
  EXPECT_EQ(got, 0u);
  EXPECT_FALSE(file->error().empty());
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
