#include "io/line_reader.h"

#include <cstring>
#include <new>

namespace vantelle {

LineReader::LineReader(ReadFile& file, bool split_br)
    : file_(file), split_br_(split_br), in_place_(file.in_place()), data_(nullptr) {
  if (!in_place_) {
    buf_.resize(kBufferSize);
    data_ = buf_.data();
  }
}

// Looks for the end of the line at `line_start` from `from` (an offset
// from it) on: true with its offset and the bytes that end it, false when
// none is in the window (*stop then says where to look again once more is
// read).
bool LineReader::find_line_end_at(size_t line_start, size_t from, size_t* stop, size_t* ending) {
  const char* line = data_ + line_start;
  const char* end = data_ + len_;
  for (const char* p = line + from;; ++p) {
    p = split_br_ ? find_first_byte<'\r', '\n', '<'>(p, end) : find_first_byte<'\r', '\n'>(p, end);
    // A "<br" that the window's end cuts off waits for the next bytes.
    if (p == end || (*p == '<' && end - p < 4 && !eof_)) {
      *stop = static_cast<size_t>(p - line);
      return false;
    }
    *ending = line_detail::line_end_at(p, end, split_br_);
    if (*ending != 0) {
      *stop = static_cast<size_t>(p - line);
      return true;
    }
  }
}

bool LineReader::fill() {
  if (eof_) return false;
  return in_place_ ? fill_in_place() : fill_buffer();
}

// The unread bytes move to the front of the buffer, which doubles when they
// fill it, and the read goes after them.
bool LineReader::fill_buffer() {
  size_t unread = len_ - pos_;
  if (pos_ > 0) {
    if (unread > 0) std::memmove(buf_.data(), buf_.data() + pos_, unread);
    pos_ = 0;
    len_ = unread;
  }
  if (len_ == buf_.size()) {
    if (buf_.size() - kBufferSize >= line_limit_) throw std::bad_alloc();
    buf_.resize(buf_.size() * 2);
    data_ = buf_.data();
  }
  size_t got = 0;
  ReadStatus status = file_.read(buf_.data() + len_, buf_.size() - len_, &got);
  if (status == ReadStatus::kData && got > 0) {
    len_ += got;
    return true;
  }
  return end_reading(status);
}

// The next run follows the window in memory: the window grows by it.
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
// Bytes in place that the file lost meanwhile (it was cut short) are no
// text of it: the window ends before them.
bool LineReader::end_reading(ReadStatus status) {
  if (status == ReadStatus::kError) {
    failed_ = true;
    error_ = file_.error();
    if (in_place_) len_ = std::max(pos_, std::min(len_, file_.intact_length()));
  }
  eof_ = true;
  return false;
}

void LineReader::release_behind() {
  if (in_place_) release_.at(file_, pos_);
}

// A line that ended at a CR as the last byte in memory: an LF that comes
// next belongs to that CR.
void LineReader::skip_lf_after_cr() {
  if (!after_cr_ || (pos_ == len_ && !fill())) return;
  after_cr_ = false;
  if (data_[pos_] == '\n') ++pos_;
}

std::string_view LineReader::next_line() {
  release_behind();
  skip_lf_after_cr();
  if (after_cr_) {  // the file ended there
    ended_ = true;
    return {};
  }
  // Offsets from the line's start: a fill may move the window.
  size_t searched = 0, ending = 0;
  while (!find_line_end(searched, &searched, &ending)) {
    if (!fill()) {
      // The file ends the line; a "<br" cut off by it is text.
      if (searched < len_ - pos_ && find_line_end(searched, &searched, &ending)) break;
      std::string_view rest(data_ + pos_, len_ - pos_);
      pos_ = len_;
      ended_ = true;
      return rest;
    }
  }
  std::string_view line(data_ + pos_, searched);
  pos_ += searched + ending;
  // A CR that ends the window may yet have its LF.
  after_cr_ = pos_ == len_ && ending == 1 && line.data()[searched] == '\r';
  return line;
}

LineRun LineReader::next_lines() {
  release_behind();
  skip_lf_after_cr();
  return LineRun(*this);
}

LineRun::LineRun(LineReader& reader) : reader_(reader) {
  size_t size = reader.len_ - reader.pos_;
  blocks_ = reader.after_cr_ || size < kBlock + 3 ? 0 : (size - 3) / kBlock;
}

// The line ahead at `ahead`, read as next_line would read it there, and
// `ahead` moved past it: kLast when the end of the file ends it, kEnded when
// the file ended before it. Offsets, not pointers: a fill may move the
// window.
LineReader::Peeked LineReader::peek_line(Ahead& ahead, std::string_view* line) {
  if (ended_) return Peeked::kEnded;
  if (ahead.after_cr) {
    if (pos_ + ahead.at == len_ && !fill()) {
      *line = {};
      return Peeked::kLast;
    }
    ahead.after_cr = false;
    if (data_[pos_ + ahead.at] == '\n') ++ahead.at;
  }
  size_t searched = 0, ending = 0;
  while (!find_line_end_at(pos_ + ahead.at, searched, &searched, &ending)) {
    if (!fill()) {
      size_t rest = len_ - pos_ - ahead.at;
      if (searched < rest && find_line_end_at(pos_ + ahead.at, searched, &searched, &ending)) break;
      *line = std::string_view(data_ + pos_ + ahead.at, rest);
      ahead.at += rest;
      return Peeked::kLast;
    }
  }
  const char* start = data_ + pos_ + ahead.at;
  *line = std::string_view(start, searched);
  ahead.at += searched + ending;
  ahead.after_cr = pos_ + ahead.at == len_ && ending == 1 && start[searched] == '\r';
  return Peeked::kLine;
}

// peek_line within kAheadLimit: false, with the reader as it was but for
// the bytes read, when the window would grow past it or memory runs out.
bool LineReader::peek_lines(Ahead& ahead, std::string_view* line, Peeked* peeked) {
  size_t limit = line_limit_;
  line_limit_ = std::min(line_limit_, kAheadLimit);
  bool shown = true;
  try {
    *peeked = peek_line(ahead, line);
  } catch (const std::bad_alloc&) {
    shown = false;
  }
  line_limit_ = limit;
  return shown;
}

}  // namespace vantelle
