// Tests for the buffered output stream: what reaches the file, and how a
// failed write or close shows at close.
#include "io/out_stream.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/memory_host.h"

namespace vantelle {
namespace {

// Larger than the stream's buffer, so such a write cannot just be buffered.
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

TEST(OutStreamTest, WritesReachTheFileInOrder) {
  struct Case {
    const char* name;
    std::vector<std::string> writes;
  };
  const Case cases[] = {
      {"nothing", {}},
      {"small writes", {"ab", "", "cd\r\n"}},
      {"one write larger than the buffer", {std::string(kBig, 'a')}},
      {"small, large, small", {"head", std::string(kBig, 'b'), "tail"}},
      {"buffer fills across writes", {std::string(40000, 'c'), std::string(40000, 'd'), "e"}},
  };
  for (const Case& c : cases) {
    MemoryHost host;
    std::unique_ptr<OutStream> out = open_stream(host, "OUT.TXT");
    std::string want;
    for (const std::string& w : c.writes) {
      out->write(w);
      want += w;
    }
    EXPECT_TRUE(out->close()) << c.name;
    EXPECT_EQ(host.files["OUT.TXT"], want) << c.name;
  }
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
