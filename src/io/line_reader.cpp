#include "io/line_reader.h"

#include <cstddef>

#include "io/byte_scan.h"

namespace vantelle {

namespace {

// The first byte in [p, end) that can end a line: CR, LF, or '>' when
// "<br>" splits lines.
const char* find_line_stop(const char* p, const char* end, bool split_br) {
  return split_br ? find_first_byte<'\r', '\n', '>'>(p, end) : find_first_byte<'\r', '\n'>(p, end);
}

bool is_b(char c) {
  return c == 'b' || c == 'B';
}
bool is_r(char c) {
  return c == 'r' || c == 'R';
}

// True when the three bytes before the '>' at `stop` are "<br" in any letter
// case. The bytes before `start` are the end of `line`, read from earlier
// blocks.
bool br_before(const std::string& line, const char* start, const char* stop) {
  char c[3];
  size_t in_block = static_cast<size_t>(stop - start);
  if (in_block >= 3) {
    c[0] = stop[-3], c[1] = stop[-2], c[2] = stop[-1];
  } else {
    if (line.size() + in_block < 3) return false;
    for (size_t i = 0; i < 3; ++i) {
      size_t back = 3 - i;  // how far before the '>'
      c[i] = back <= in_block ? stop[-static_cast<ptrdiff_t>(back)]
                              : line[line.size() - (back - in_block)];
    }
  }
  return c[0] == '<' && is_b(c[1]) && is_r(c[2]);
}

}  // namespace

LineReader::LineReader(ReadFile& file, bool split_br)
    : file_(file), split_br_(split_br), buf_(kBufferSize) {}

bool LineReader::fill() {
  if (eof_) return false;
  size_t got = 0;
  ReadStatus status = file_.read(buf_.data(), buf_.size(), &got);
  if (status == ReadStatus::kData && got > 0) {
    pos_ = 0;
    len_ = got;
    return true;
  }
  if (status == ReadStatus::kError) {
    failed_ = true;
    error_ = file_.error();
  }
  eof_ = true;
  return false;
}

std::string_view LineReader::block() {
  if (after_cr_ && pos_ < len_) {
    after_cr_ = false;
    if (buf_[pos_] == '\n') ++pos_;
  }
  return std::string_view(buf_.data() + pos_, len_ - pos_);
}

std::string_view LineReader::next_line() {
  // `spanning_` holds the part of the line read from earlier blocks; it is
  // only used when the line does not end in the block it began in.
  spanning_.clear();
  bool spans = false;
  for (;;) {
    if (pos_ == len_ && !fill()) return spanning_;
    if (after_cr_) {
      after_cr_ = false;
      if (buf_[pos_] == '\n') {
        ++pos_;
        continue;
      }
    }
    const char* start = buf_.data() + pos_;
    const char* end = buf_.data() + len_;
    // A '>' that closes no "<br>" is text: the search goes on past it.
    const char* stop = find_line_stop(start, end, split_br_);
    while (stop != end && *stop == '>' && !br_before(spanning_, start, stop)) {
      stop = find_line_stop(stop + 1, end, split_br_);
    }
    size_t in_block = static_cast<size_t>(stop - start);
    pos_ = static_cast<size_t>(stop - buf_.data());
    if (stop == end) {
      spanning_.append(start, in_block);
      spans = true;
      continue;
    }
    ++pos_;
    if (*stop == '\r') after_cr_ = true;
    // A "<br" before the '>' is dropped; part of it may be in `spanning_`.
    size_t drop = *stop == '>' ? 3 : 0;
    if (in_block >= drop) {
      if (!spans) return std::string_view(start, in_block - drop);
      spanning_.append(start, in_block - drop);
    } else {
      spanning_.erase(spanning_.end() - static_cast<ptrdiff_t>(drop - in_block), spanning_.end());
    }
    return spanning_;
  }
}

}  // namespace vantelle
