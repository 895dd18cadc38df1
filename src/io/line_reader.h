// Reads a file as logical lines, in large blocks. A line ends at CR, at an
// LF that does not directly follow a CR (an LF after a CR is dropped), and,
// when `split_br` is on, after a "<br>" in any letter case, which is removed.
// A file the host holds in memory is read where it lies: its block grows run
// by run, lines are never copied, and the bytes behind the reader are handed
// back to the host as it goes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host.h"

namespace vantelle {

class LineReader {
 public:
  LineReader(ReadFile& file, bool split_br);

  // The next logical line. A line that ends inside the block in memory is
  // returned where it lies, without a copy; the text is valid until the
  // next call. A read that hits the end of the file ends the line and sets
  // eof(); the line may then be empty.
  std::string_view next_line();
  // Replaces `line` with the next logical line.
  void read_line(std::string& line) { line.assign(next_line()); }

  // The unread bytes of the block in memory, for a caller that takes whole
  // lines out of it itself; empty when the block is used up. The bytes stay
  // valid until the next call of next_line.
  std::string_view block();
  // Marks the first `n` bytes of block() as read: whole lines, the LF of a
  // CR LF included.
  void skip(size_t n) { pos_ += n; }

  // True once a read hit the end of the file or a read error.
  bool eof() const { return eof_; }
  // True when a read error (rather than the end of the file) ended it.
  bool failed() const { return failed_; }
  // The system's reason for the read error; empty without one.
  const std::string& error() const { return error_; }

  // A line that runs across blocks is gathered in memory, which may run
  // out: next_line then throws std::bad_alloc. Tests set the most a line
  // may take, past which it throws the same.
  void set_line_limit(size_t bytes) { line_limit_ = bytes; }

  // The size of one read, and of one run of a file read in place.
  static constexpr size_t kBufferSize = 256 * 1024;
  static constexpr size_t kRunSize = 1024 * 1024;

 private:
  bool fill();
  bool fill_in_place();
  bool end_reading(ReadStatus status);
  std::string_view next_line_in_place();
  void release_behind();
  void gather(const char* bytes, size_t n);

  // How far the reader moves on before it hands the bytes behind it back.
  static constexpr size_t kReleaseStep = 1024 * 1024;
  ReadFile& file_;
  bool split_br_;
  bool in_place_;
  std::vector<char> buf_;  // the block, unless the file is read in place
  const char* data_;       // the block: buf_, or the file's bytes from the start
  size_t pos_ = 0;
  size_t len_ = 0;
  size_t released_ = 0;   // in place: the bytes before this were handed back
  std::string spanning_;  // a line that runs across blocks, gathered here
  size_t line_limit_ = SIZE_MAX;
  bool after_cr_ = false;
  bool eof_ = false;
  bool failed_ = false;
  std::string error_;
};

}  // namespace vantelle
