#include "cutting/body_lines.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <string>

#include "cutting/entities.h"
#include "io/byte_scan.h"

namespace vantelle {

namespace {

// Body lines straight from the reader's block, written the way the text
// writer writes them. One pass over bit masks of the block's stops (CR,
// LF, '<', '>', '&', ';') finds the line ends (CR, LF, "<br>" in any letter
// case; the LF of a CR LF is no line end) with the rules of LineReader and,
// within a line, its tags and entities with the rules of ConvertWriter. A
// line's decoded entities are noted, and the line is written once its end
// is found, into room taken from the stream's buffer, mostly in one copy of
// a fixed size; so a line that may not end in the block is left whole to
// the general path.
class BodyLineWriter {
 public:
  // With `decode` off (library pages) entities are written as they stand.
  BodyLineWriter(OutStream* out, std::string_view bytes, bool decode)
      : out_(out), begin_(bytes.data()), size_(bytes.size()), decode_(decode) {}
  ~BodyLineWriter() { give_back_room(); }

  // Returns the bytes used.
  size_t write();

 private:
  enum class State { kText, kTag, kEntity };
  // A decoded entity: the bytes [from, to) give way to `replacement`.
  struct Piece {
    const char* from;
    const char* to;
    const std::string_view* replacement;
  };
  static constexpr size_t kMaxPieces = 64;
  static constexpr size_t kBlock = 64;
  static constexpr size_t kWindow = 16;  // blocks whose masks are taken at once
  // Lines are copied in pieces of this size, past their end into spare
  // room: most lines go in one copy that costs no call and no guess at
  // their length.
  static constexpr size_t kCopy = 128;
  // The room a line needs beyond its bytes: a close, CR LF and a copy's
  // overrun.
  static constexpr size_t kSlack = 3 + kCopy;
  // The room taken from the stream at a time.
  static constexpr size_t kRoom = 64 * 1024;

  bool takes_line(const char* line) const;
  int step(const char* q);
  void finish(const char* line, const char* end);
  char* copy(char* to, const char* from, size_t size) const;
  void make_room(size_t size);
  void give_back_room();
  const std::string_view* replacement(const char* mark, const char* end) const {
    return decode_
               ? entity_replacement(std::string_view(mark + 1, static_cast<size_t>(end - mark - 1)))
               : nullptr;
  }

  OutStream* out_;
  const char* begin_;
  size_t size_;
  bool decode_;
  State state_ = State::kText;
  const char* mark_ = nullptr;  // the '&' that opened the entity
  size_t pieces_used_ = 0;
  Piece pieces_[kMaxPieces];
  // Room in the stream's buffer, [to_, limit_), taken and not yet filled;
  // in scratch_ when the buffer cannot give it.
  char* room_ = nullptr;
  char* to_ = nullptr;
  char* limit_ = nullptr;
  bool in_scratch_ = false;
  std::string scratch_;
};

// The bits of a block from bit `from` on.
inline uint64_t bits_from(size_t from) {
  return from < 64 ? ~uint64_t{0} << from : 0;
}

// True when the 4 bytes at `p` are `tag` ("<br>", "<hr>": its two letters
// in lower case), the letters in either case, in one comparison.
inline bool is_tag(const char* p, const char (&tag)[5]) {
  static constexpr char kFold[4] = {0, 0x20, 0x20, 0};
  uint32_t head, want, fold;
  std::memcpy(&head, p, 4);
  std::memcpy(&want, tag, 4);
  std::memcpy(&fold, kFold, 4);
  return (head | fold) == want;
}

// True when a line that begins at `line` is one to write here: enough of
// it is in the block to see that it does not begin with "<hr>".
bool BodyLineWriter::takes_line(const char* line) const {
  return static_cast<size_t>(begin_ + size_ - line) >= 4 && !is_tag(line, "<hr>");
}

size_t BodyLineWriter::write() {
  const char* line = begin_;
  if (!takes_line(line)) return 0;
  // Whole blocks that leave 3 bytes after them: a "<br>", a CR LF and the
  // start of the next line can be looked at without a test.
  const size_t blocks = size_ >= kBlock + 3 ? (size_ - 3) / kBlock : 0;
  uint64_t masks[kWindow];
  for (size_t window = 0; window < blocks; window += kWindow) {
    size_t count = blocks - window < kWindow ? blocks - window : kWindow;
    const char* first = begin_ + window * kBlock;
#if defined(__GNUC__)
    // The file's pages come from memory, not the cache: ask for those two
    // windows on early, across the page ends where the processor's own
    // prefetching stops.
    for (size_t b = 0; b < kWindow; ++b) {
      size_t ahead = (window + 2 * kWindow + b) * kBlock;
      if (ahead < size_) __builtin_prefetch(begin_ + ahead);
    }
#endif
    scan_detail::block_masks<'\r', '\n', '>', '<', '&', ';'>(first, count, masks);
    for (size_t i = 0; i < count; ++i) {
      const char* base = first + i * kBlock;
      // Stops before the line's start belong to the line end before it.
      uint64_t stops = masks[i] & bits_from(line > base ? static_cast<size_t>(line - base) : 0);
      while (stops != 0) {
        const char* q = base + std::countr_zero(stops);
        stops &= stops - 1;
        int ending = step(q);
        if (ending == 0) continue;
        if (ending < 0) return static_cast<size_t>(line - begin_);
        finish(line, q);
        line = q + ending;
        if (!takes_line(line)) return static_cast<size_t>(line - begin_);
        stops &= bits_from(static_cast<size_t>(line - base));
      }
    }
  }
  return static_cast<size_t>(line - begin_);
}

// Handles the stop at `q`. Returns how many bytes the line end there takes
// when `q` ends the line, -1 when the line cannot be written here, else 0.
int BodyLineWriter::step(const char* q) {
  switch (*q) {
    case '\r':
      return q[1] == '\n' ? 2 : 1;
    case '\n':
      return 1;
    case '<':
      // A "<br>" ends the line, whatever it stands in.
      if (is_tag(q, "<br>")) return 4;
      if (state_ == State::kText) state_ = State::kTag;
      return 0;
    case '>':
      if (state_ == State::kTag) state_ = State::kText;
      return 0;
    case '&':
      if (state_ == State::kText) {
        state_ = State::kEntity;
        mark_ = q;
      }
      return 0;
    default:  // ';'
      if (state_ != State::kEntity) return 0;
      state_ = State::kText;
      if (const std::string_view* r = replacement(mark_, q)) {
        if (pieces_used_ == kMaxPieces) return -1;
        pieces_[pieces_used_++] = {mark_, q + 1, r};
      }
      return 0;
  }
}

// Writes the line [line, end), converted, and CR LF; the next line starts
// afresh.
void BodyLineWriter::finish(const char* line, const char* end) {
  size_t size = static_cast<size_t>(end - line);
  if (static_cast<size_t>(limit_ - to_) < size + kSlack) make_room(size + kSlack);
  char* to = to_;
  if (pieces_used_ == 0 && state_ == State::kText) {
    to = copy(to, line, size);
  } else {
    const char* run = line;
    for (size_t i = 0; i < pieces_used_; ++i) {
      to = copy(to, run, static_cast<size_t>(pieces_[i].from - run));
      for (char c : *pieces_[i].replacement) *to++ = c;
      run = pieces_[i].to;
    }
    std::string_view close;  // what closes a tag or entity left open
    if (state_ == State::kEntity) {
      const std::string_view* r = replacement(mark_, end);
      if (r) {
        to = copy(to, run, static_cast<size_t>(mark_ - run));
        run = end;
      }
      close = r ? *r : ";";
    } else if (state_ == State::kTag) {
      close = ">";
    }
    to = copy(to, run, static_cast<size_t>(end - run));
    for (char c : close) *to++ = c;
    state_ = State::kText;
    pieces_used_ = 0;
  }
  to[0] = '\r';
  to[1] = '\n';
  to_ = to + 2;
}

// Copies `size` bytes to `to`, which has kSlack bytes of room to spare
// after them, and returns the end of the copy. A copy reads past its end
// only where the block goes on.
char* BodyLineWriter::copy(char* to, const char* from, size_t size) const {
  if (static_cast<size_t>(begin_ + size_ - from) >= size + kCopy) {
    std::memcpy(to, from, kCopy);
    for (size_t i = kCopy; i < size; i += kCopy) std::memcpy(to + i, from + i, kCopy);
  } else {
    std::memcpy(to, from, size);
  }
  return to + size;
}

// Gives what was written back to the stream and takes room for at least
// `size` bytes.
void BodyLineWriter::make_room(size_t size) {
  give_back_room();
  size_t want = size > kRoom ? size : kRoom;
  room_ = out_->reserve(want);
  in_scratch_ = room_ == nullptr;
  if (in_scratch_) {
    // A line too long for the buffer, or a failed stream: write() takes it.
    scratch_.resize(size);
    room_ = scratch_.data();
    want = size;
  }
  to_ = room_;
  limit_ = room_ + want;
}

void BodyLineWriter::give_back_room() {
  size_t used = static_cast<size_t>(to_ - room_);
  if (used == 0) return;
  if (in_scratch_) {
    out_->write(std::string_view(room_, used));
  } else {
    out_->commit(used);
  }
  to_ = room_;
}

}  // namespace

bool body_lines_writable(const RunState& st) {
  return st.block_bodies && st.post_buf.empty() && !(st.opt_flags & OPT_COMMENT_CUT) &&
         (!(st.opt_flags & OPT_LIBRARY) || st.pre_flag);
}

size_t write_body_lines(RunState& st, std::string_view bytes) {
  OutStream* out = st.out_file ? st.out_file.get() : st.junk_file.get();
  if (!out) return 0;
  return BodyLineWriter(out, bytes, /*decode=*/!(st.opt_flags & OPT_LIBRARY)).write();
}

}  // namespace vantelle
