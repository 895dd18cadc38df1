// Tests for the logical-line reader: which bytes end a line, how "<br>"
// splits, and how the end of the file and read errors show.
#include "io/line_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "support/memory_host.h"

namespace vantelle {
namespace {

using namespace std::string_literals;

// The reader's block size: a file larger than this is read in several blocks.
constexpr size_t kBlock = 256 * 1024;

// Hands out one byte per read, so that every pair of bytes falls in two
// different blocks.
class OneByteFile : public ReadFile {
 public:
  explicit OneByteFile(std::string data) : data_(std::move(data)) {}
  ReadStatus read(char* buf, size_t size, size_t* got) override {
    *got = 0;
    if (pos_ >= data_.size()) return ReadStatus::kEnd;
    if (size == 0) return ReadStatus::kData;
    buf[0] = data_[pos_++];
    *got = 1;
    return ReadStatus::kData;
  }

 private:
  std::string data_;
  size_t pos_ = 0;
};

struct Read {
  std::vector<std::string> lines;
  bool failed = false;
};

// Every logical line up to and including the one that hit the end.
Read read_all(ReadFile& file, bool split_br) {
  LineReader reader(file, split_br);
  Read r;
  std::string line = "stale";
  while (!reader.eof() && r.lines.size() < 1000) {
    reader.read_line(line);
    r.lines.push_back(line);
  }
  r.failed = reader.failed();
  return r;
}

Read read_from_host(MemoryHost& host, const std::string& path, bool split_br) {
  std::unique_ptr<ReadFile> file = host.open_read(path);
  if (!file) return {};
  return read_all(*file, split_br);
}

std::string shown(const std::vector<std::string>& lines) {
  std::string s;
  for (const std::string& line : lines) {
    s += "[";
    for (char c : line) {
      if (c == '\r') {
        s += "\\r";
      } else if (c == '\n') {
        s += "\\n";
      } else if (c == '\0') {
        s += "\\0";
      } else {
        s += c;
      }
    }
    s += "]";
  }
  return s;
}

struct LineCase {
  std::string data;
  bool split_br;
  std::vector<std::string> want;
};

const LineCase kLineCases[] = {
    // Line ends: CR, CR LF and a lone LF each end one line.
    {"abc\rdef", true, {"abc", "def"}},
    {"abc\r\ndef", true, {"abc", "def"}},
    {"abc\ndef", true, {"abc", "def"}},
    {"a\n\rb", true, {"a", "", "b"}},
    {"a\r\rb", true, {"a", "", "b"}},
    {"a\r\r\nb", true, {"a", "", "b"}},
    // Only the one LF directly after a CR is dropped.
    {"a\r\n\nb", true, {"a", "", "b"}},
    {"a\r\n\r\nb", true, {"a", "", "b"}},
    // The end of the file ends the last line; a line end before it leaves
    // one more, empty, line.
    {"abc", true, {"abc"}},
    {"abc\r", true, {"abc", ""}},
    {"abc\r\n", true, {"abc", ""}},
    {"abc\n", true, {"abc", ""}},
    {"", true, {""}},
    // "<br>" in any letter case ends the line and is removed.
    {"abc<br>def<BR>ghi<Br>jkl<bR>mno", true, {"abc", "def", "ghi", "jkl", "mno"}},
    {"a<br >b<br/>c<b>r>", true, {"a<br >b<br/>c<b>r>"}},
    {"x>y<br>z", true, {"x>y", "z"}},
    {"<<br>>", true, {"<", ">"}},
    {"a<br>", true, {"a", ""}},
    {"ab<br", true, {"ab<br"}},
    // A '<' close to the end, where no "<br>" fits, still leaves the empty
    // line after the line end that follows it.
    {"<\n", true, {"<", ""}},
    {"a<b\r\n", true, {"a<b", ""}},
    {"a<br\r", true, {"a<br", ""}},
    // A '>' that opens the file has nothing before it to look at.
    {">" + std::string(40, 'y'), true, {">" + std::string(40, 'y')}},
    // A line that is only "<br>" is an empty line; so is the rest of a
    // physical line after a closing "<br>".
    {"<br>\r\nx", true, {"", "", "x"}},
    {"a<br>\r\nb", true, {"a", "", "b"}},
    {"a<br>\nb", true, {"a", "", "b"}},
    {"a<br><br>b", true, {"a", "", "b"}},
    // A line end inside the tag ends the line there; the '>' starts the next.
    {"<br\n>x", true, {"<br", ">x"}},
    {"<br\r\n>x", true, {"<br", ">x"}},
    // NUL is an ordinary byte.
    {"a\0b\rc\0"s, true, {"a\0b"s, "c\0"s}},
    {"\0<br>\0"s, true, {"\0"s, "\0"s}},
    // Without the split (WRITER.LST) "<br>" stays; line ends are the same.
    {"a<br>b\r\nc\nd\re", false, {"a<br>b", "c", "d", "e"}},
    {"<br>", false, {"<br>"}},
};

TEST(LineReaderTest, SplitsLines) {
  for (const LineCase& c : kLineCases) {
    MemoryHost host;
    host.files["in.log"] = c.data;
    Read r = read_from_host(host, "in.log", c.split_br);
    EXPECT_EQ(shown(r.lines), shown(c.want)) << "input " << shown({c.data});
    EXPECT_FALSE(r.failed) << "input " << shown({c.data});
  }
}

TEST(LineReaderTest, SplitsTheSameWhenEveryByteIsItsOwnBlock) {
  // Catches state lost between blocks: a CR and its LF, or the parts of a
  // "<br>", read by different reads.
  for (const LineCase& c : kLineCases) {
    OneByteFile file(c.data);
    Read r = read_all(file, c.split_br);
    EXPECT_EQ(shown(r.lines), shown(c.want)) << "input " << shown({c.data});
  }
}

TEST(LineReaderTest, SplitsTheSameWhenReadInPlace) {
  // Runs of one byte put every pair of bytes in two runs; a line that
  // crosses runs is returned from where it lies.
  for (size_t run : {size_t{1}, size_t{2}, size_t{5}, LineReader::kRunSize}) {
    for (const LineCase& c : kLineCases) {
      MemoryHost host;
      host.in_place_run = run;
      host.files["in.log"] = c.data;
      Read r = read_from_host(host, "in.log", c.split_br);
      EXPECT_EQ(shown(r.lines), shown(c.want)) << "run " << run << " input " << shown({c.data});
      EXPECT_FALSE(r.failed);
    }
  }
}

// Counts the lines of a run of lines, and the empty ones among them.
struct CountLines {
  size_t lines = 0, empty = 0;
  const char* line = nullptr;
  bool begin(const char* start, const char* end) {
    line = start;
    return end - start >= 4;
  }
  void amp(const char*) {}
  void lt(const char*) {}
  void gt(const char*) {}
  void end(const char* text_end) {
    ++lines;
    empty += text_end == line;
  }
};

// Lines taken many at a time and one by one make the same lines: runs of
// every size against lines of 2 to 6 bytes put a CR at the end of the
// bytes in memory, its LF in the next run, and that is one line end.
TEST(LineReaderTest, RunsOfLinesAgreeWithLineByLine) {
  std::string text;
  for (size_t i = 0; text.size() < 2000; ++i) text += std::string(i % 5 + 1, 'c') + "\r\n";
  for (size_t run = 60; run < 200; ++run) {
    MemoryHost host;
    host.in_place_run = run;
    host.files["in.log"] = text;
    std::unique_ptr<ReadFile> file = host.open_read("in.log");
    LineReader reader(*file, true);
    CountLines count;
    while (!reader.eof()) {
      LineRun lines = reader.next_lines();
      lines.each(count);
      std::string_view line = reader.next_line();
      if (reader.eof()) break;  // the empty line after the last line end
      ++count.lines;
      count.empty += line.empty();
    }
    EXPECT_EQ(count.lines, 400u) << "run " << run;
    EXPECT_EQ(count.empty, 0u) << "run " << run;
  }
}

TEST(LineReaderTest, ReadInPlaceTakesLinesWithoutACopy) {
  MemoryHost host;
  host.in_place_run = 3;
  host.files["in.log"] = "first line\r\nsecond";
  std::unique_ptr<ReadFile> file = host.open_read("in.log");
  LineReader reader(*file, true);
  std::string_view first = reader.next_line();
  std::string_view second = reader.next_line();
  EXPECT_EQ(first, "first line");
  EXPECT_EQ(second, "second");
  EXPECT_EQ(second.data(), first.data() + 12);
  EXPECT_TRUE(reader.eof());
}

// A log of many megabytes with lines of every length, some longer than a
// run: read in place, runs and the bytes handed back behind the reader
// (which the in-memory host spoils) must not change a line.
TEST(LineReaderTest, InPlaceReadOfALargeFileGivesTheLinesOfARead) {
  std::string data;
  for (size_t i = 0; data.size() < 3 * LineReader::kRunSize; ++i) {
    data.append(i * 7919 % 3000, static_cast<char>('a' + i % 26));
    data += i % 5 == 0 ? "<br>" : i % 3 == 0 ? "\n" : "\r\n";
    if (i % 1000 == 0) data.append(LineReader::kRunSize + 11, 'L');
  }
  auto lines_of = [&](size_t run) {
    MemoryHost host;
    host.in_place_run = run;
    host.files["big.log"] = data;
    std::unique_ptr<ReadFile> file = host.open_read("big.log");
    LineReader reader(*file, true);
    std::vector<std::string> lines;
    while (!reader.eof()) lines.emplace_back(reader.next_line());
    return lines;
  };
  std::vector<std::string> streamed = lines_of(0);
  EXPECT_GT(streamed.size(), 1000u);
  EXPECT_TRUE(lines_of(LineReader::kRunSize) == streamed);
  EXPECT_TRUE(lines_of(65537) == streamed);
}

TEST(LineReaderTest, KeepsLineEndsAcrossRealBlockBoundary) {
  struct Case {
    std::string data;
    std::vector<std::string> want;
  };
  const std::string head(kBlock - 1, 'x');
  const Case cases[] = {
      // CR is the last byte of the first block, its LF the first of the next.
      {head + "\r\ny", {head, "y"}},
      // "<br>" straddles the boundary.
      {std::string(kBlock - 2, 'x') + "<br>z", {std::string(kBlock - 2, 'x'), "z"}},
      {head + "<br>z", {head, "z"}},
      // A line longer than a block is not cut.
      {std::string(kBlock * 2 + 5, 'q') + "\r\n", {std::string(kBlock * 2 + 5, 'q'), ""}},
  };
  for (const Case& c : cases) {
    MemoryHost host;
    host.files["big.log"] = c.data;
    Read r = read_from_host(host, "big.log", true);
    ASSERT_EQ(r.lines.size(), c.want.size()) << "size " << c.data.size();
    for (size_t i = 0; i < c.want.size(); ++i) {
      EXPECT_EQ(r.lines[i], c.want[i]) << "size " << c.data.size() << " line " << i;
    }
  }
}

TEST(LineReaderTest, ReadErrorEndsTheFileAfterTheBytesBeforeIt) {
  struct Case {
    size_t fail_after;
    std::vector<std::string> want;
  };
  const Case cases[] = {
      {0, {""}},
      {2, {"ab"}},
      {5, {"abc", ""}},
      {6, {"abc", "d"}},
  };
  for (size_t run : {size_t{0}, size_t{1}, size_t{4}}) {
    for (const Case& c : cases) {
      MemoryHost host;
      host.in_place_run = run;
      host.files["in.log"] = "abc\r\ndef\r\n";
      host.fail_read_after["in.log"] = c.fail_after;
      Read r = read_from_host(host, "in.log", true);
      EXPECT_EQ(shown(r.lines), shown(c.want)) << "run " << run << " fail after " << c.fail_after;
      EXPECT_TRUE(r.failed) << "run " << run << " fail after " << c.fail_after;
    }
  }
}

TEST(LineReaderTest, ReadsOnlyTheLengthTheFileHadWhenOpened) {
  for (size_t run : {size_t{0}, size_t{2}}) {
    MemoryHost host;
    host.in_place_run = run;
    host.files["LST.TXT"] = "one\r\ntwo";
    std::unique_ptr<ReadFile> file = host.open_read("LST.TXT");
    ASSERT_NE(file, nullptr);
    host.files["LST.TXT"] += "\r\nthree\r\n";
    Read r = read_all(*file, true);
    EXPECT_EQ(shown(r.lines), shown({"one", "two"})) << "run " << run;
    EXPECT_FALSE(r.failed);
  }
}

// The lines ahead of the reader up to a "<hr>" line, without taking them.
std::vector<std::string> lines_ahead(LineReader& reader) {
  std::vector<std::string> lines;
  EXPECT_TRUE(reader.each_line_ahead(
      [&](std::string_view line, const char*) { lines.emplace_back(line); }));
  return lines;
}

// The lines that next_line gives up to a "<hr>" line (or the end).
std::vector<std::string> lines_read_next(LineReader& reader) {
  std::vector<std::string> lines;
  while (!reader.eof()) {
    std::string line(reader.next_line());
    if (line.size() >= 4 && line[0] == '<' && (line[1] | 0x20) == 'h' && (line[2] | 0x20) == 'r' &&
        line[3] == '>') {
      break;
    }
    lines.push_back(line);
  }
  return lines;
}

// After every line of every case, the lines ahead are the lines that
// next_line gives next, and looking takes none of them: read in place in
// runs of every size, one byte a read, or in one block.
TEST(LineReaderTest, LinesAheadAreTheLinesReadNext) {
  std::vector<std::string> texts = {"a\r\n<hr>b\r\nc", "<HR>\r\nx\r\n<hR>y\r\n",
                                    "a\r<hr>",         "a<br><Hr><br>b",
                                    "a\r\nb\r\n<hr",   "<h\r\nr>\r\n<hr>z"};
  // And all of them in one text, long enough to be taken as runs of
  // lines, with "<hr>" lines between some.
  std::string all;
  for (const LineCase& c : kLineCases) {
    if (!c.split_br) continue;
    texts.push_back(c.data);
    all += c.data + (all.size() % 3 == 0 ? "\r\n<hr>\r\n" : "\n");
  }
  texts.push_back(all);
  for (const std::string& text : texts) {
    for (size_t kind = 0; kind < 6; ++kind) {
      MemoryHost host;
      const size_t runs[] = {0, 1, 2, 5, 70};
      host.in_place_run = kind < 5 ? runs[kind] : 0;
      host.files["in.log"] = text;
      for (size_t taken = 0;; ++taken) {
        std::unique_ptr<ReadFile> file =
            kind == 5 ? std::make_unique<OneByteFile>(text) : host.open_read("in.log");
        LineReader reader(*file, true);
        for (size_t i = 0; i < taken && !reader.eof(); ++i) reader.next_line();
        if (reader.eof()) break;
        std::vector<std::string> ahead = lines_ahead(reader);
        EXPECT_EQ(shown(ahead), shown(lines_read_next(reader)))
            << "kind " << kind << " after " << taken << " lines of " << shown({text});
      }
    }
  }
}

// The window grows to hold a post longer than the buffer; a post that
// would take more than the reader may grow is not shown, and the lines
// are read as ever.
TEST(LineReaderTest, LinesAheadOfAPostLongerThanTheBuffer) {
  std::string body;
  for (size_t i = 0; body.size() < 3 * kBlock; ++i) body += std::string(i % 97, 'b') + "\r\n";
  const std::string text = "<hr>\r\n" + body + "<hr>\r\nz";
  for (bool limited : {false, true}) {
    MemoryHost host;
    host.files["in.log"] = text;
    std::unique_ptr<ReadFile> file = host.open_read("in.log");
    LineReader reader(*file, true);
    if (limited) reader.set_line_limit(kBlock);
    reader.next_line();
    std::vector<std::string> ahead;
    bool shown_all = reader.each_line_ahead(
        [&](std::string_view line, const char*) { ahead.emplace_back(line); });
    std::vector<std::string> next = lines_read_next(reader);
    EXPECT_EQ(next.size(), static_cast<size_t>(std::count(body.begin(), body.end(), '\n')));
    EXPECT_EQ(shown_all, !limited);
    if (!limited) {
      EXPECT_TRUE(ahead == next);
    }
    EXPECT_EQ(reader.next_line(), "z");
  }
}

}  // namespace
}  // namespace vantelle
