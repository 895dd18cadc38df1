// Tests for the buffered output stream: what reaches the file, and how a
// failed write or close shows at close.
#include "io/out_stream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "support/memory_host.h"

namespace vantelle {
namespace {

// The stream's buffer, and the size from which a write bypasses it.
constexpr size_t kBuffer = 1024 * 1024;
constexpr size_t kDirect = 64 * 1024;
// A write that goes to the file without being buffered.
constexpr size_t kBig = 100 * 1024;

std::unique_ptr<OutStream> open_stream(MemoryHost& host, const std::string& path) {
  std::unique_ptr<WriteFile> file = host.open_write(path, OpenMode::kTruncate);
  EXPECT_NE(file, nullptr);
  return std::make_unique<OutStream>(std::move(file));
}

// Fails exactly its `fail_call`-th write (counting from 1) and takes every
// other one, so that a stream that goes on writing after a failure shows.
class FlakyFile : public WriteFile {
 public:
  FlakyFile(std::string& data, int fail_call) : data_(data), fail_call_(fail_call) {}
  bool write(const char* data, size_t size) override {
    if (++calls_ == fail_call_) return false;
    data_.append(data, size);
    return true;
  }
  bool close() override { return true; }

 private:
  std::string& data_;
  int fail_call_;
  int calls_ = 0;
};

// Keeps what is written and the size of each write, so that a test sees
// how the stream cut its text into writes.
class RecordingFile : public WriteFile {
 public:
  RecordingFile(std::string& data, std::vector<size_t>& sizes) : data_(data), sizes_(sizes) {}
  bool write(const char* data, size_t size) override {
    data_.append(data, size);
    sizes_.push_back(size);
    return true;
  }
  bool close() override { return true; }

 private:
  std::string& data_;
  std::vector<size_t>& sizes_;
};

std::vector<std::string> pieces(size_t count, size_t size) {
  std::vector<std::string> out;
  for (size_t i = 0; i < count; ++i) out.emplace_back(size, static_cast<char>('a' + i % 26));
  return out;
}

std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Writes `writes` through a stream (in whole-lines mode or not), each with
// write() or, with `in_room`, filled into room the stream gives (write()
// where it gives none), and expects the file to get all of them, in order,
// in writes of `file_writes` bytes.
void expect_file_writes(const char* name, const std::vector<std::string>& writes,
                        const std::vector<size_t>& file_writes, bool whole_lines,
                        bool in_room = false) {
  std::string data;
  std::vector<size_t> sizes;
  OutStream out(std::make_unique<RecordingFile>(data, sizes));
  if (whole_lines) out.write_whole_lines();
  std::string want;
  for (const std::string& w : writes) {
    if (char* room = in_room ? out.reserve(w.size()) : nullptr) {
      std::memcpy(room, w.data(), w.size());
      out.commit(w.size());
    } else {
      out.write(w);
    }
    want += w;
  }
  EXPECT_TRUE(out.close()) << name;
  EXPECT_EQ(data, want) << name;
  EXPECT_EQ(sizes, file_writes) << name;
}

TEST(OutStreamTest, WritesReachTheFileInOrderInLargeBlocks) {
  struct Case {
    const char* name;
    std::vector<std::string> writes;
    std::vector<size_t> file_writes;  // the sizes of the writes the file gets
  };
  const Case cases[] = {
      {"nothing", {}, {}},
      {"small writes", {"ab", "", "cd\r\n"}, {6}},
      {"one write past the direct size", {std::string(kBig, 'a')}, {kBig}},
      {"small, large, small", {"head", std::string(kBig, 'b'), "tail"}, {4, kBig, 4}},
      {"just below the direct size", {std::string(kDirect - 1, 'c')}, {kDirect - 1}},
      // 32 writes of 32 KiB fill the 1 MiB buffer to the last byte; the next
      // byte finds no room and sends the full buffer.
      {"the buffer fills exactly", pieces(32, kBuffer / 32) + pieces(1, 1), {kBuffer, 1}},
      // A small write that no longer fits sends what is buffered and then
      // waits in the emptied buffer for the writes after it.
      {"a small write that does not fit",
       pieces(16, kDirect - 1) + pieces(1, 100) + pieces(1, 4),
       {16 * (kDirect - 1), 104}},
  };
  for (const Case& c : cases) expect_file_writes(c.name, c.writes, c.file_writes, false);
}

// A line of `size` bytes, its last one an LF.
std::string line(size_t size, char c = 'x') {
  return std::string(size - 1, c) + "\n";
}

TEST(OutStreamTest, WholeLinesModeWritesOnlyUpToALineEnd) {
  struct Case {
    const char* name;
    std::vector<std::string> writes;
    std::vector<size_t> file_writes;
  };
  const size_t kHalf = kBuffer / 2;
  const Case cases[] = {
      {"lines that fit", {line(10), line(20)}, {30}},
      // The third line finds no room: the two before it go, the part of
      // the line it ends waits with it.
      {"the line that does not fit waits",
       {line(kHalf), line(kHalf - 10), "abc", line(20)},
       {kBuffer - 10, 3 + 20}},
      // Large pieces are buffered like small ones.
      {"a large piece", {line(10), std::string(kBig, 'b'), line(5)}, {10 + kBig + 5}},
      {"a large piece that does not fit",
       {line(kBuffer - kBig), "ab", line(kBig)},
       {kBuffer - kBig, 2 + kBig}},
      // A line longer than the buffer is written in pieces.
      {"a line longer than the buffer",
       {line(10), std::string(kBuffer, 'c'), line(kBig)},
       {10, kBuffer, kBig}},
      {"no line end at the close", {line(10), "tail"}, {14}},
  };
  for (const Case& c : cases) expect_file_writes(c.name, c.writes, c.file_writes, true);
}

TEST(OutStreamTest, TextFilledIntoTheBufferReachesTheFileAsWritesWould) {
  struct Case {
    const char* name;
    std::vector<std::string> writes;
    std::vector<size_t> file_writes;
    bool whole_lines;
  };
  const size_t kHalf = kBuffer / 2;
  const Case cases[] = {
      {"pieces that fit", {"ab", "", "cd\r\n"}, {6}, false},
      {"the buffer fills exactly", pieces(32, kBuffer / 32) + pieces(1, 1), {kBuffer, 1}, false},
      // Room that is not left is made by sending the buffer, for up to half
      // of it; a larger piece is written.
      {"the room left is too small",
       {std::string(kBuffer - 100, 'a'), std::string(kHalf, 'b')},
       {kBuffer - 100, kHalf},
       false},
      {"a piece past half the buffer",
       {std::string(kBuffer - 100, 'a'), std::string(kHalf + 1, 'c')},
       {kBuffer - 100, kHalf + 1},
       false},
      // Room that is not there in whole-lines mode sends the whole lines
      // buffered; the part of a line after them waits.
      {"the line that does not fit waits",
       {line(kHalf), line(kHalf - 10), "abc", line(20)},
       {kBuffer - 10, 3 + 20},
       true},
  };
  for (const Case& c : cases) {
    expect_file_writes(c.name, c.writes, c.file_writes, c.whole_lines, /*in_room=*/true);
  }
}

// Debug builds hold commit() to the room the last reserve() gave: no more
// than it asked for, taken in one piece or several, and none once a write,
// a close or a refused reserve() came in between.
TEST(OutStreamDeathTest, CommitPastTheReservedRoomFailsInDebugBuilds) {
#ifdef NDEBUG
  GTEST_SKIP() << "the bound is checked in debug builds only";
#else
  struct Case {
    const char* name;
    void (*misuse)(OutStream& out);
  };
  const Case cases[] = {
      {"more than reserved",
       [](OutStream& out) {
         out.reserve(10);
         out.commit(11);
       }},
      {"in pieces past it",
       [](OutStream& out) {
         out.reserve(10);
         out.commit(6);
         out.commit(4);
         out.commit(1);
       }},
      {"after a write",
       [](OutStream& out) {
         out.reserve(10);
         out.write("x");
         out.commit(1);
       }},
      {"after a refused reserve",
       [](OutStream& out) {
         out.reserve(10);
         out.reserve(kBuffer + 1);
         out.commit(1);
       }},
      {"after the close",
       [](OutStream& out) {
         out.reserve(10);
         out.close();
         out.commit(1);
       }},
  };
  for (const Case& c : cases) {
    MemoryHost host;
    std::unique_ptr<OutStream> out = open_stream(host, "a.txt");
    EXPECT_DEATH(c.misuse(*out), "commit\\(\\) takes more than reserve\\(\\) gave") << c.name;
  }
  MemoryHost host;
  std::unique_ptr<OutStream> out = open_stream(host, "a.txt");
  std::memcpy(out->reserve(10), "0123456789", 10);
  out->commit(6);
  out->commit(4);
  EXPECT_TRUE(out->close());
  EXPECT_EQ(host.files["a.txt"], "0123456789");
#endif
}

TEST(OutStreamTest, DestructorClosesAndFlushes) {
  MemoryHost host;
  open_stream(host, "OUT.TXT")->write("left open");
  EXPECT_EQ(host.files["OUT.TXT"], "left open");
}

TEST(OutStreamTest, DiskFullMakesCloseFail) {
  struct Case {
    const char* name;
    size_t capacity;
    std::vector<std::string> writes;
    bool ok;
    std::string want;
  };
  const Case cases[] = {
      {"fits exactly", 5, {"hel", "lo"}, true, "hello"},
      {"fails at the flush on close", 3, {"hel", "lo"}, false, "hel"},
      {"fails on a large write", 10, {std::string(kBig, 'x'), "y"}, false, std::string(10, 'x')},
  };
  for (const Case& c : cases) {
    MemoryHost host;
    host.write_capacity["OUT.TXT"] = c.capacity;
    std::unique_ptr<OutStream> out = open_stream(host, "OUT.TXT");
    for (const std::string& w : c.writes) out->write(w);
    EXPECT_EQ(out->close(), c.ok) << c.name;
    EXPECT_EQ(out->close(), c.ok) << c.name << ", second close";
    EXPECT_EQ(host.files["OUT.TXT"], c.want) << c.name;
  }
}

TEST(OutStreamTest, NothingIsWrittenAfterAFailedWrite) {
  // A later block written after a lost one would leave a hole in the text.
  std::string data;
  OutStream out(std::make_unique<FlakyFile>(data, 2));
  const std::string a(kBig, 'a'), b(kBig, 'b'), c(kBig, 'c');
  out.write(a);
  out.write(b);  // lost
  out.write(c);
  out.write("small");
  EXPECT_FALSE(out.close());
  EXPECT_EQ(data, a);
}

TEST(OutStreamTest, FailingCloseMakesCloseFail) {
  MemoryHost host;
  host.fail_close = true;
  std::unique_ptr<OutStream> out = open_stream(host, "OUT.TXT");
  out->write("abc");
  EXPECT_FALSE(out->close());
  EXPECT_FALSE(out->close());
  EXPECT_EQ(host.files["OUT.TXT"], "abc");
}

}  // namespace
}  // namespace vantelle
