#include "io/line_reader.h"

#include <cstddef>
#include <new>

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

// True when the three bytes at `p` are "<br" in any letter case.
bool is_br_open(const char* p) {
  return p[0] == '<' && is_b(p[1]) && is_r(p[2]);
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
  return is_br_open(c);
}

}  // namespace

LineReader::LineReader(ReadFile& file, bool split_br)
    : file_(file), split_br_(split_br), in_place_(file.in_place()), data_(nullptr) {
  if (!in_place_) {
    buf_.resize(kBufferSize);
    data_ = buf_.data();
  }
}

bool LineReader::fill() {
  if (eof_) return false;
  if (in_place_) return fill_in_place();
  size_t got = 0;
  ReadStatus status = file_.read(buf_.data(), buf_.size(), &got);
  if (status == ReadStatus::kData && got > 0) {
    pos_ = 0;
    len_ = got;
    return true;
  }
  return end_reading(status);
}

// The next run follows the block in memory: the block grows by it.
bool LineReader::fill_in_place() {
  const char* run = nullptr;
  size_t got = 0;
  ReadStatus status = file_.read_in_place(kRunSize, &run, &got);
  if (status == ReadStatus::kData && got > 0) {
    if (!data_) data_ = run;
    len_ += got;
    return true;
  }
  return end_reading(status);
}

// A read that brought nothing ends the file: at its end, or at an error.
bool LineReader::end_reading(ReadStatus status) {
  if (status == ReadStatus::kError) {
    failed_ = true;
    error_ = file_.error();
  }
  eof_ = true;
  return false;
}

void LineReader::release_behind() {
  if (pos_ - released_ < kReleaseStep) return;
  file_.release_before(pos_);
  released_ = pos_;
}

std::string_view LineReader::block() {
  if (after_cr_ && pos_ < len_) {
    after_cr_ = false;
    if (data_[pos_] == '\n') ++pos_;
  }
  return std::string_view(data_ + pos_, len_ - pos_);
}

std::string_view LineReader::next_line_in_place() {
  release_behind();
  for (;;) {
    if (pos_ == len_ && !fill()) return {};
    if (!after_cr_) break;
    after_cr_ = false;
    if (data_[pos_] == '\n') ++pos_;
  }
  // The line's bytes stay where they are however many runs it crosses.
  size_t start = pos_;
  size_t from = pos_;
  for (;;) {
    const char* end = data_ + len_;
    const char* stop = find_line_stop(data_ + from, end, split_br_);
    while (stop != end && *stop == '>' && !(stop - (data_ + start) >= 3 && is_br_open(stop - 3))) {
      stop = find_line_stop(stop + 1, end, split_br_);
    }
    if (stop == end) {
      from = len_;
      pos_ = len_;
      if (fill()) continue;
      return std::string_view(data_ + start, len_ - start);
    }
    pos_ = static_cast<size_t>(stop - data_) + 1;
    if (*stop == '\r') after_cr_ = true;
    size_t length = static_cast<size_t>(stop - (data_ + start)) - (*stop == '>' ? 3 : 0);
    return std::string_view(data_ + start, length);
  }
}

void LineReader::gather(const char* bytes, size_t n) {
  if (n > line_limit_ || spanning_.size() > line_limit_ - n) throw std::bad_alloc();
  spanning_.append(bytes, n);
}

std::string_view LineReader::next_line() {
  if (in_place_) return next_line_in_place();
  // `spanning_` holds the part of the line read from earlier blocks; it is
  // only used when the line does not end in the block it began in.
  spanning_.clear();
  bool spans = false;
  for (;;) {
    if (pos_ == len_ && !fill()) return spanning_;
    if (after_cr_) {
      after_cr_ = false;
      if (data_[pos_] == '\n') {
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
      gather(start, in_block);
      spans = true;
      continue;
    }
    ++pos_;
    if (*stop == '\r') after_cr_ = true;
    // A "<br" before the '>' is dropped; part of it may be in `spanning_`.
    size_t drop = *stop == '>' ? 3 : 0;
    if (in_block >= drop) {
      if (!spans) return std::string_view(start, in_block - drop);
      gather(start, in_block - drop);
    } else {
      spanning_.erase(spanning_.end() - static_cast<ptrdiff_t>(drop - in_block), spanning_.end());
    }
    return spanning_;
  }
}

}  // namespace vantelle
