// Synthetic board logs for the benchmarks: Shift-JIS text with CR LF line
// ends, posts whose headers carry either date form, and bodies of kanji and
// kana with "<br>" runs, entities and tags. The same seed gives the same log.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace vantelle::bench {

// A small, fast generator whose sequence is the same on every platform.
class Random {
 public:
  explicit Random(uint64_t seed) : state_(seed) {}
  uint64_t next();
  // A number in [0, n), n > 0.
  size_t below(size_t n) { return static_cast<size_t>(next() % n); }

 private:
  uint64_t state_;
};

// Writes one board log post by post. Every post gets a date of its own ten
// seconds, so every post file name of the log is distinct.
class LogGenerator {
 public:
  // `posts` bounds how many posts the dates are spread over (at most one
  // year of ten-second slots).
  LogGenerator(uint64_t seed, size_t posts);

  // The page text before the first post.
  void append_preamble(std::string& out);
  // One post whose body holds about `body_bytes` bytes (within a fifth).
  void append_post(size_t body_bytes, std::string& out);
  // The page text after the last post.
  void append_trailer(std::string& out);

  // Body text alone, about `bytes` long: for the micro-benchmarks.
  void append_body(size_t bytes, bool br_lines, std::string& out);
  // How many ten-second slots one year holds: the most posts a log can have.
  static size_t max_posts();
  // A WRITER.LST of `rows` rows (at least the number of writers) whose last
  // rows name the writers of the generated posts, one directory each; the
  // rows before them name writers who never post.
  static void append_writer_list(size_t rows, std::string& out);

 private:
  void append_header(std::string& out);
  void append_sentence(std::string& out);
  void append_line(std::string& out);
  void append_date(std::string& out);
  void next_slot();

  Random rng_;
  size_t slot_ = 0;  // ten-second slot of the current post in the year
  size_t step_;      // the largest step between two posts' slots
};

}  // namespace vantelle::bench
