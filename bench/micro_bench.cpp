// Micro-benchmarks of the hot paths, in bytes per second: line reading, the
// text writer, the header parser, UTF-8 converted to CP932, and a whole cut with the kernel left
// out (every file in memory, every written byte dropped).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "cutting/cut_log.h"
#include "cutting/post_file.h"
#include "cutting/post_header.h"
#include "cutting/run_state.h"
#include "cutting/write_text.h"
#include "encoding/utf8_table_converter.h"
#include "io/line_reader.h"
#include "log_gen.h"
#include "support/memory_host.h"

namespace vantelle::bench {
namespace {

constexpr size_t kTextBytes = 4 << 20;

// Hands out a string in blocks as large as the reader asks for.
class StringFile : public ReadFile {
 public:
  explicit StringFile(const std::string& data) : data_(data) {}
  ReadStatus read(char* buf, size_t size, size_t* got) override {
    *got = std::min(size, data_.size() - pos_);
    if (*got == 0) return ReadStatus::kEnd;
    data_.copy(buf, *got, pos_);
    pos_ += *got;
    return ReadStatus::kData;
  }

 private:
  const std::string& data_;
  size_t pos_ = 0;
};

class NullFile : public WriteFile {
 public:
  bool write(const char*, size_t) override { return true; }
  bool close() override { return true; }
};

// Reads files from memory and drops everything written, console included.
class NullHost : public MemoryHost {
 public:
  std::unique_ptr<WriteFile> open_write(const std::string&, OpenMode, bool*) override {
    return std::make_unique<NullFile>();
  }
  void console_write(std::string_view) override {}
};

std::string body_text(bool br_lines) {
  LogGenerator gen(1, 1);
  std::string text;
  gen.append_body(kTextBytes, br_lines, text);
  return text;
}

std::vector<std::string> logical_lines(const std::string& text) {
  StringFile file(text);
  LineReader reader(file, true);
  std::vector<std::string> lines;
  std::string line;
  while (!reader.eof()) {
    reader.read_line(line);
    lines.push_back(line);
  }
  return lines;
}

// Arg 0: bodies of <pre> lines ended by bare CR; 1: "<br>" lines.
void BM_ReadLines(benchmark::State& state) {
  const std::string text = body_text(state.range(0) == 1);
  std::string line;
  for (auto _ : state) {
    StringFile file(text);
    LineReader reader(file, true);
    while (!reader.eof()) {
      reader.read_line(line);
      benchmark::DoNotOptimize(line.data());
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ReadLines)->Arg(0)->Arg(1);

// The body lines of a post written with entities decoded (Arg 1: in
// library mode, with "<br>" line ends).
void BM_WriteText(benchmark::State& state) {
  const std::vector<std::string> lines = logical_lines(body_text(true));
  size_t bytes = 0;
  for (const std::string& line : lines) bytes += line.size();
  NullHost host;
  RunState st(host);
  if (state.range(0) == 1) st.opt_flags = OPT_LIBRARY;
  st.post.pre_flag = false;
  st.out.out_file = std::make_unique<OutStream>(std::make_unique<NullFile>());
  for (auto _ : state) {
    for (const std::string& line : lines) {
      write_text(st, line, st.post.pre_flag ? WriteMode::CRLF : WriteMode::BR, CONVERT);
    }
    st.post.pre_flag = false;
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_WriteText)->Arg(0)->Arg(1);

// Headers of both date forms: fields, file name, post file, listing lines.
void BM_ParsePostHeader(benchmark::State& state) {
  LogGenerator gen(1, 1000);
  std::vector<std::string> headers(1000);
  size_t bytes = 0;
  for (std::string& header : headers) {
    gen.append_post(100, header);
    header.resize(header.find("\r\n<blockquote>"));  // the two header lines
    bytes += header.size();
  }
  NullHost host;
  RunState st(host);
  st.out.lst_file = std::make_unique<OutStream>(std::make_unique<NullFile>());
  auto is_separator = [&host](char c) { return host.is_separator(c); };
  for (auto _ : state) {
    for (const std::string& text : headers) {
      PostHeader header = parse_post_header(text, is_separator);
      if (header.names_file && open_post_file(st, header)) list_post_file(st, header);
      st.out.out_file.reset();
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_ParsePostHeader);

// Body text in UTF-8 converted to CP932 by the table, a reader's block at a
// time; the bytes are those of the UTF-8 text.
void BM_ConvertUtf8(benchmark::State& state) {
  std::unique_ptr<TextConverter> host =
      open_text_converter(TextEncoding::kCp932, TextEncoding::kUtf8);
  std::string utf8;
  host->convert(body_text(true), utf8);
  std::unique_ptr<TextConverter> slow =
      open_text_converter(TextEncoding::kUtf8, TextEncoding::kCp932);
  std::unique_ptr<Utf8TableConverter> table = utf8_table_converter(&slow);
  if (!table) return state.SkipWithError("the host converter does not keep ASCII");
  std::vector<char> out(LineReader::kBufferSize);
  for (auto _ : state) {
    std::string_view text = utf8;
    while (!text.empty()) {
      std::string_view block =
          text.substr(0, whole_chars_size(TextEncoding::kUtf8, text.substr(0, out.size())));
      size_t written = 0;
      size_t took = table->convert_known(block, out.data(), &written);
      if (took < block.size()) return state.SkipWithError("a character the table does not answer");
      benchmark::DoNotOptimize(out.data());
      text.remove_prefix(took);
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * utf8.size()));
}
BENCHMARK(BM_ConvertUtf8);

// A whole log cut in memory. Arg: the body bytes of a post.
void BM_CutLog(benchmark::State& state) {
  const size_t body = static_cast<size_t>(state.range(0));
  const size_t posts = std::max<size_t>(1, kTextBytes / (body + 300));
  LogGenerator gen(1, posts);
  std::string log;
  gen.append_preamble(log);
  for (size_t i = 0; i < posts; ++i) gen.append_post(body, log);
  gen.append_trailer(log);
  NullHost host;
  host.files["board.log"] = log;
  // A run of its own each time: a run cuts a post it has seen once only.
  for (auto _ : state) {
    RunState st(host);
    st.in.in_path = "board.log";
    benchmark::DoNotOptimize(cut_log_file(st));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * log.size()));
}
BENCHMARK(BM_CutLog)->Arg(600)->Arg(500000);

}  // namespace
}  // namespace vantelle::bench

BENCHMARK_MAIN();
