// Writes a synthetic board log: gen_log --posts N --body BYTES [--seed S] FILE.
// Every post's body holds about BYTES bytes; the same seed gives the same log.
// gen_log --writer-list ROWS FILE writes a WRITER.LST for such logs instead.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "log_gen.h"

namespace {

int usage() {
  std::fprintf(stderr,
               "usage: gen_log --posts N --body BYTES [--seed S] FILE\n"
               "       gen_log --writer-list ROWS FILE\n");
  return 2;
}

bool write_out(std::FILE* f, std::string& text) {
  bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  text.clear();
  return ok;
}

// Closes the written file; the exit status of the program.
int finish(std::FILE* f, const char* path, bool ok) {
  ok &= std::fclose(f) == 0;
  if (!ok) std::fprintf(stderr, "gen_log: write error on %s\n", path);
  return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  size_t posts = 0, body = 0, list_rows = 0;
  uint64_t seed = 1;
  const char* path = nullptr;
  for (int i = 1; i < argc; ++i) {
    if (i + 1 < argc && std::strcmp(argv[i], "--posts") == 0) {
      posts = std::strtoull(argv[++i], nullptr, 10);
    } else if (i + 1 < argc && std::strcmp(argv[i], "--body") == 0) {
      body = std::strtoull(argv[++i], nullptr, 10);
    } else if (i + 1 < argc && std::strcmp(argv[i], "--writer-list") == 0) {
      list_rows = std::strtoull(argv[++i], nullptr, 10);
    } else if (i + 1 < argc && std::strcmp(argv[i], "--seed") == 0) {
      seed = std::strtoull(argv[++i], nullptr, 10);
    } else if (argv[i][0] != '-' && !path) {
      path = argv[i];
    } else {
      return usage();
    }
  }
  if (!path || (posts == 0) == (list_rows == 0)) return usage();
  if (posts > vantelle::bench::LogGenerator::max_posts()) {
    std::fprintf(stderr, "gen_log: at most %zu posts have distinct file names\n",
                 vantelle::bench::LogGenerator::max_posts());
    return 2;
  }
  std::FILE* f = std::fopen(path, "wb");
  if (!f) {
    std::perror(path);
    return 1;
  }
  std::string text;
  bool ok = true;
  if (list_rows > 0) {
    vantelle::bench::LogGenerator::append_writer_list(list_rows, text);
    return finish(f, path, write_out(f, text));
  }
  vantelle::bench::LogGenerator gen(seed, posts);
  gen.append_preamble(text);
  for (size_t i = 0; i < posts; ++i) {
    gen.append_post(body, text);
    if (text.size() >= (1 << 20)) ok &= write_out(f, text);
  }
  gen.append_trailer(text);
  ok &= write_out(f, text);
  return finish(f, path, ok);
}
