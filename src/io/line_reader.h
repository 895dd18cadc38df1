// Reads a file as logical lines, in large blocks. A line ends at CR, at an
// LF that does not directly follow a CR (an LF after a CR is dropped), and,
// when `split_br` is on, at a "<br>" in any letter case, which is removed.
// The bytes in memory form one window: a file the host holds in memory is
// read where it lies (the window grows run by run, and the bytes behind the
// reader are handed back to the host as it goes); any other file is read
// into a buffer that keeps the unread bytes at its front and grows for a
// line longer than itself. Lines are never copied.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "io/byte_scan.h"
#include "io/release_behind.h"
#include "platform/host.h"

namespace vantelle {

namespace line_detail {

// True when the four bytes at `p` are `tag` ("<br>", "<hr>": its two
// letters in lower case), the letters in either case. One comparison: only
// a capital letter or the letter itself gives the letter with 0x20 set.
inline bool is_tag(const char* p, const char (&tag)[5]) {
  static constexpr char kFold[4] = {0, 0x20, 0x20, 0};
  uint32_t head, want, fold;
  std::memcpy(&head, p, 4);
  std::memcpy(&want, tag, 4);
  std::memcpy(&fold, kFold, 4);
  return (head | fold) == want;
}

// The one rule for a line's end: how many bytes end the line at `stop` (a
// CR, an LF or a '<'), or 0 when `stop` ends none. The bytes up to `end`
// may be read, and at least four from `stop` on must be there unless the
// file ends before (a "<br>" cut off by the end of the bytes is left to be
// told once more are read). A CR's LF is part of its end.
inline size_t break_end_at(const char* stop, const char* end) {
  return *stop == '\r' && stop + 1 < end && stop[1] == '\n' ? 2 : 1;
}
inline size_t br_end_at(const char* stop, const char* end, bool split_br) {
  return split_br && end - stop >= 4 && is_tag(stop, "<br>") ? 4 : 0;
}
inline size_t line_end_at(const char* stop, const char* end, bool split_br) {
  return *stop == '<' ? br_end_at(stop, end, split_br) : break_end_at(stop, end);
}

}  // namespace line_detail

class LineRun;

class LineReader {
 public:
  LineReader(ReadFile& file, bool split_br);

  // The next logical line, where it lies in the window; the text is valid
  // until the next call. A read that hits the end of the file ends the line
  // and sets eof(); the line may then be empty.
  std::string_view next_line();
  // Replaces `line` with the next logical line.
  void read_line(std::string& line) { line.assign(next_line()); }

  // The lines that end within the bytes in memory, for a caller that takes
  // many at a time (see LineRun).
  LineRun next_lines();

  // Shows `visit(std::string_view line, const char* readable)` the logical
  // lines after the last one taken, without taking them: up to the first
  // line that begins with "<hr>" (either case), which it does not show, or
  // the end of the file. The bytes after a line up to `readable` may be
  // read (to copy it in whole pieces).
  // More of the file is read as needed, and the window grows to hold them
  // all, which may move it: a line taken before is then no longer valid.
  // False when they could not all be shown, as they would need more than
  // kAheadLimit bytes of memory (or more than there is).
  template <typename Visit>
  bool each_line_ahead(Visit&& visit);
  // The most bytes a buffer may grow by to hold the lines ahead.
  static constexpr size_t kAheadLimit = size_t{64} << 20;

  // True once a line ended at the end of the file (or at a read error).
  bool eof() const { return ended_; }
  // True when a read error (rather than the end of the file) ended it.
  bool failed() const { return failed_; }
  // The system's reason for the read error; empty without one.
  const std::string& error() const { return error_; }

  // A line longer than the buffer grows it, and memory may run out:
  // next_line then throws std::bad_alloc. Tests set the most a line may
  // take beyond the first buffer, past which it throws the same.
  void set_line_limit(size_t bytes) { line_limit_ = bytes; }

  // The size of one read, and of one run of a file read in place.
  static constexpr size_t kBufferSize = 256 * 1024;
  static constexpr size_t kRunSize = 1024 * 1024;

 private:
  bool find_line_end(size_t from, size_t* stop, size_t* ending) {
    return find_line_end_at(pos_, from, stop, ending);
  }
  bool find_line_end_at(size_t line, size_t from, size_t* stop, size_t* ending);
  // Where a line ahead stands: `at` bytes after pos_, and whether the line
  // before it ended at a CR at the window's end.
  struct Ahead {
    size_t at = 0;
    bool after_cr = false;
  };
  enum class Peeked { kEnded, kLine, kLast };
  Peeked peek_line(Ahead& ahead, std::string_view* line);
  bool peek_lines(Ahead& ahead, std::string_view* line, Peeked* peeked);
  template <typename Visit>
  size_t scan_ahead(size_t at, Visit& visit, bool* at_hr);
  void skip_lf_after_cr();
  bool fill();
  bool fill_buffer();
  bool fill_in_place();
  bool end_reading(ReadStatus status);
  void release_behind();

  ReadFile& file_;
  bool split_br_;
  bool in_place_;
  std::vector<char> buf_;  // the window, unless the file is read in place
  const char* data_;       // the window: buf_, or the file's bytes from the start
  size_t pos_ = 0;         // the first unread byte
  size_t len_ = 0;         // the end of the bytes in the window
  ReleaseBehind release_;  // in place: the bytes behind go back to the host
  size_t line_limit_ = SIZE_MAX;
  bool after_cr_ = false;  // the last line ended at a CR at the window's end
  bool eof_ = false;       // a read hit the end of the file or a read error
  bool ended_ = false;     // a line ended there
  bool failed_ = false;
  std::string error_;

  friend class LineRun;
};

// The lines that end within the reader's window, found from bit masks of
// the bytes that may end them (CR, LF and the '<' of "<br>") and of the
// marks a caller may act on ('&', '<', '>'), taken for a few blocks
// of 64 bytes at a time. A line is only taken while its end lies in a block
// that leaves three bytes after it, so that a "<br>", the LF of a CR LF and
// the start of the next line can be looked at.
class LineRun {
 public:
  explicit LineRun(LineReader& reader);

  // Walks the lines with `visit`, which has
  //   bool begin(const char* line, const char* end)  // false: stop before it
  //   void amp(q), lt(q), gt(q)  // a '&', '<' or '>' at q in the line
  //   void end(const char* text_end)      // the line ends at text_end
  // and leaves the reader after the last line that ended; returns the bytes
  // of the lines it took. The loop keeps
  // its state in locals: a byte that `visit` stores might alias a member,
  // which would then be read again.
  template <typename Visit>
  VANTELLE_ALWAYS_INLINE size_t each(Visit& visit) {
    const char* const end = reader_.data_ + reader_.len_;
    const char* const first = reader_.data_ + reader_.pos_;
    const bool split_br = reader_.split_br_;
    const char* start = first;
    const size_t blocks = blocks_;
    uint64_t masks[kWindow];
    if (blocks == 0 || !visit.begin(start, end)) return 0;
    // The first window is small: the lines of a short post end soon.
    for (size_t window = 0, size = kFirstWindow; window < blocks; window += size, size = kWindow) {
      size_t count = blocks - window < size ? blocks - window : size;
      const char* block = first + window * kBlock;
      prefetch_after(first, window + count);
      scan_detail::block_masks<'\r', '\n', '<', '>', '&'>(block, count, masks);
      for (size_t i = 0; i < count; ++i, block += kBlock) {
        uint64_t stops = masks[i] & from_line(block, start);
        while (stops != 0) {
          const char* stop = block + std::countr_zero(stops);
          stops &= stops - 1;
          size_t ending = 0;
          switch (*stop) {
            case '<':
              ending = line_detail::br_end_at(stop, end, split_br);
              if (ending != 0) break;
              visit.lt(stop);
              // Most tags close at the next stop: taken at once.
              if (stops != 0 && block[std::countr_zero(stops)] == '>') {
                visit.gt(block + std::countr_zero(stops));
                stops &= stops - 1;
              }
              break;
            case '>':
              visit.gt(stop);
              break;
            case '&':
              visit.amp(stop);
              break;
            default:  // CR, LF
              ending = line_detail::break_end_at(stop, end);
              break;
          }
          if (ending == 0) continue;
          visit.end(stop);
          start = stop + ending;
          if (!visit.begin(start, end)) return taken(first, start);
          stops &= from_line(block, start);
        }
      }
    }
    return taken(first, start);
  }

  // The end of the bytes in memory: copies may read on past a line's end
  // up to here.
  const char* readable_end() const { return reader_.data_ + reader_.len_; }

 private:
  static constexpr size_t kBlock = 64;
  static constexpr size_t kWindow = 16;  // blocks whose masks are taken at once
  static constexpr size_t kFirstWindow = 4;

  // The lines from `first` to `next` are read; returns their bytes.
  size_t taken(const char* first, const char* next) {
    reader_.pos_ = static_cast<size_t>(next - reader_.data_);
    return static_cast<size_t>(next - first);
  }

  // Asks for the two windows after the block `window` of `first` early: a
  // file's bytes come from memory, not the cache, and the processor's own
  // prefetching stops at the ends of pages.
  VANTELLE_ALWAYS_INLINE void prefetch_after(const char* first, size_t window) const {
#if defined(__GNUC__)
    size_t from = (window + kWindow) * kBlock;
    size_t to = std::min(blocks_, window + 2 * kWindow) * kBlock;
    for (size_t ahead = from; ahead < to; ahead += kBlock) __builtin_prefetch(first + ahead);
#else
    (void)first, (void)window;
#endif
  }

  // The bits of the block at `block` from the line at `start` on: stops
  // before it belong to the end of the line before.
  static uint64_t from_line(const char* block, const char* start) {
    ptrdiff_t skip = start - block;
    return skip <= 0 ? ~uint64_t{0} : skip < 64 ? ~uint64_t{0} << skip : 0;
  }

  LineReader& reader_;
  size_t blocks_;  // the whole blocks that leave three bytes after them
};

// The lines that end within the window from `at` bytes after pos_ on, to
// `visit`, up to a line that begins with "<hr>" (*at_hr then) or may (fewer
// than four bytes of it in memory). They are found from bit masks of the
// bytes that may end a line: CR, LF, and a '<' that "br>" in any case may
// follow (where the block ends too soon to tell, any '<'); the line-end rule
// decides. A line is taken only while its end leaves three bytes after its
// block, as Lines does. Returns the bytes of the lines taken.
template <typename Visit>
size_t LineReader::scan_ahead(size_t at, Visit& visit, bool* at_hr) {
  constexpr size_t kBlock = 64, kWindow = 16;
  const char* const first = data_ + pos_ + at;
  const char* const end = data_ + len_;
  const size_t size = static_cast<size_t>(end - first);
  const size_t blocks = size < kBlock + 3 ? 0 : (size - 3) / kBlock;
  const char* start = first;
  auto begins_line = [&] {
    if (end - start < 4) return false;
    *at_hr = line_detail::is_tag(start, "<hr>");
    return !*at_hr;
  };
  // The bits of `block` from the line at `start` on.
  auto from_start = [&start](const char* block) {
    ptrdiff_t skip = start - block;
    return skip <= 0 ? ~uint64_t{0} : skip < 64 ? ~uint64_t{0} << skip : 0;
  };
  if (blocks == 0 || !begins_line()) return 0;
  uint64_t breaks[kWindow], lt[kWindow], b[kWindow], r[kWindow], gt[kWindow];
  constexpr uint64_t kLastThree = ~uint64_t{0} << 61;
  for (size_t window = 0; window < blocks; window += kWindow) {
    size_t count = std::min(kWindow, blocks - window);
    const char* block = first + window * kBlock;
#if defined(__GNUC__)
    // The bytes come from memory, not the cache: asked for a window early.
    for (size_t ahead = window + kWindow; ahead < std::min(blocks, window + 2 * kWindow); ++ahead) {
      __builtin_prefetch(first + ahead * kBlock);
    }
#endif
    scan_detail::block_masks<'\r', '\n'>(block, count, breaks);
    scan_detail::block_masks<'<'>(block, count, lt);
    scan_detail::block_masks<'b', 'B'>(block, count, b);
    scan_detail::block_masks<'r', 'R'>(block, count, r);
    scan_detail::block_masks<'>'>(block, count, gt);
    for (size_t i = 0; i < count; ++i, block += kBlock) {
      uint64_t br = lt[i] & ((b[i] >> 1 & r[i] >> 2 & gt[i] >> 3) | kLastThree);
      for (uint64_t stops = (breaks[i] | br) & from_start(block); stops != 0;) {
        const char* stop = block + std::countr_zero(stops);
        stops &= stops - 1;
        size_t ending = line_detail::line_end_at(stop, end, split_br_);
        if (ending == 0) continue;
        visit(std::string_view(start, static_cast<size_t>(stop - start)), end);
        start = stop + ending;
        if (!begins_line()) return static_cast<size_t>(start - first);
        stops &= from_start(block);
      }
    }
  }
  return static_cast<size_t>(start - first);
}

// Most lines ahead are found many at a time; those at the end of the bytes
// in memory, one by one, reading more as they need.
template <typename Visit>
bool LineReader::each_line_ahead(Visit&& visit) {
  Ahead ahead;
  ahead.after_cr = after_cr_;
  std::string_view line;
  Peeked peeked = Peeked::kEnded;
  for (;;) {
    if (!ahead.after_cr && !ended_) {
      bool at_hr = false;
      ahead.at += scan_ahead(ahead.at, visit, &at_hr);
      if (at_hr) return true;
    }
    if (!peek_lines(ahead, &line, &peeked)) return false;
    if (peeked == Peeked::kEnded) return true;
    if (line.size() >= 4 && line_detail::is_tag(line.data(), "<hr>")) return true;
    visit(line, line.data() + line.size());
    if (peeked == Peeked::kLast) return true;
  }
}

}  // namespace vantelle
