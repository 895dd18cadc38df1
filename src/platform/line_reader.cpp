/*
 * Cuts a file's bytes into lines, without their endings, across buffer refills. read_line gathers
 * bytes up to a stop and calls fill when the buffer is used up. Once a read gives no data, eof_
 * stays set and the file is not read again; failed_ alone tells an error from a plain end.
 */
#include "platform/line_reader.h"

#include "platform/byte_text.h"

namespace vantelle {

namespace {

// The first byte in [p, end) that can end a line: CR, LF, or '>' when
// "<br>" splits lines.
const char* find_line_stop(const char* p, const char* end, bool split_br) {
  for (; p != end; ++p) {
    char c = *p;
    if (c == '\r' || c == '\n' || (split_br && c == '>')) return p;
  }
  return end;
}

bool ends_with_br(const std::string& line) {
  return line.size() >= 4 && fold_equal(std::string_view(line).substr(line.size() - 4), "<br>");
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
  if (status == ReadStatus::kError) failed_ = true;
  eof_ = true;
  return false;
}

void LineReader::read_line(std::string& line) {
  line.clear();
  for (;;) {
    if (pos_ == len_ && !fill()) return;
    // The CR may have been the last byte of the previous buffer, so its LF is looked for here,
    // after any refill: "a\r" then "\nb" gives "a" and "b", with no empty line between.
    if (after_cr_) {
      after_cr_ = false;
      if (buf_[pos_] == '\n') {
        ++pos_;
        continue;
      }
    }
    const char* start = buf_.data() + pos_;
    const char* end = buf_.data() + len_;
    const char* stop = find_line_stop(start, end, split_br_);
    line.append(start, stop);
    pos_ = static_cast<size_t>(stop - buf_.data());
    if (stop == end) continue;
    ++pos_;
    if (*stop == '\r') {
      after_cr_ = true;
      return;
    }
    if (*stop == '\n') return;
    line.push_back('>');
    if (ends_with_br(line)) {
      line.resize(line.size() - 4);
      return;
    }
  }
}

}  // namespace vantelle
