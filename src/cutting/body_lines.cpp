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
  static constexpr size_t kCopy = 128;  // as copy_piece
  // The room a line needs beyond its bytes: a close, CR LF and a copy's
  // overrun.
  static constexpr size_t kSlack = 3 + kCopy;
  // The room taken from the stream at a time.
  static constexpr size_t kRoom = 64 * 1024;

  bool takes_line(const char* line) const;
  template <bool kWide>
  size_t write_lines();
#ifdef VANTELLE_AVX2
  size_t write_lines_avx2();
#endif
  bool note_entity(const char* mark, const char* semi, size_t* pieces);
  void finish_pieces(const char* line, const char* end, State state, const char* mark,
                     size_t pieces);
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
  Piece pieces_[kMaxPieces];  // the entities of the line being read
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

// Copies 128 bytes. Where `kWide`, in 32-byte moves once the loop is built
// for AVX2 (the compiler makes 16-byte ones of a memcpy).
template <bool kWide>
__attribute__((always_inline)) inline void copy_piece(char* to, const char* from) {
  if constexpr (kWide) {
    typedef char Wide __attribute__((vector_size(32)));
    for (size_t i = 0; i < 128; i += 32) {
      Wide v;
      std::memcpy(&v, from + i, 32);
      std::memcpy(to + i, &v, 32);
    }
  } else {
    std::memcpy(to, from, 128);
  }
}

size_t BodyLineWriter::write() {
#ifdef VANTELLE_AVX2
  if (g_scan_path == ScanPath::kAvx2) return write_lines_avx2();
#endif
  return write_lines<false>();
}

#ifdef VANTELLE_AVX2
// The same loop, built for a processor with AVX2, whose copies then move
// 32 bytes at a time.
__attribute__((target("avx2"))) size_t BodyLineWriter::write_lines_avx2() {
  return write_lines<true>();
}
#endif

// The loop keeps what it changes in locals, not members: every byte it
// stores might alias a member, which would then be read again.
template <bool kWide>
__attribute__((always_inline)) inline size_t BodyLineWriter::write_lines() {
  const char* const begin = begin_;
  const char* const end = begin_ + size_;
  const char* line = begin;
  if (!takes_line(line)) return 0;
  // Whole blocks that leave 3 bytes after them: a "<br>", a CR LF and the
  // start of the next line can be looked at without a test.
  const size_t blocks = size_ >= kBlock + 3 ? (size_ - 3) / kBlock : 0;
  uint64_t masks[kWindow];
  State state = State::kText;
  const char* mark = nullptr;  // the '&' that opened the entity
  size_t pieces = 0;           // of pieces_, for the line being read
  char* to = to_;
  char* limit = limit_;
  for (size_t window = 0; window < blocks; window += kWindow) {
    size_t count = blocks - window < kWindow ? blocks - window : kWindow;
    const char* first = begin + window * kBlock;
#if defined(__GNUC__)
    // The file's pages come from memory, not the cache: ask for those two
    // windows on early, across the page ends where the processor's own
    // prefetching stops.
    for (size_t b = 0; b < kWindow; ++b) {
      size_t ahead = (window + 2 * kWindow + b) * kBlock;
      if (ahead < size_) __builtin_prefetch(begin + ahead);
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
        size_t ending;  // the bytes of the line end at q
        switch (*q) {
          case '\r':
            ending = q[1] == '\n' ? 2 : 1;
            break;
          case '\n':
            ending = 1;
            break;
          case '<':
            // A "<br>" ends the line, whatever it stands in.
            if (is_tag(q, "<br>")) {
              ending = 4;
              break;
            }
            if (state == State::kText) {
              // Most tags close at the next stop: taken whole.
              if (stops != 0 && base[std::countr_zero(stops)] == '>') {
                stops &= stops - 1;
              } else {
                state = State::kTag;
              }
            }
            continue;
          case '>':
            if (state == State::kTag) state = State::kText;
            continue;
          case '&':
            if (state == State::kText) {
              mark = q;
              // Most entities end at the next stop: taken whole.
              if (stops != 0 && base[std::countr_zero(stops)] == ';') {
                const char* semi = base + std::countr_zero(stops);
                stops &= stops - 1;
                if (!note_entity(mark, semi, &pieces)) goto done;
              } else {
                state = State::kEntity;
              }
            }
            continue;
          default:  // ';'
            if (state != State::kEntity) continue;
            state = State::kText;
            if (!note_entity(mark, q, &pieces)) goto done;
            continue;
        }
        // The line [line, q) ends: written converted, and CR LF.
        size_t size = static_cast<size_t>(q - line);
        if (static_cast<size_t>(limit - to) < size + kSlack) {
          to_ = to;
          make_room(size + kSlack);
          to = to_;
          limit = limit_;
        }
        if (pieces == 0 && state == State::kText) {
          if (static_cast<size_t>(end - line) >= size + kCopy) {
            copy_piece<kWide>(to, line);
            for (size_t k = kCopy; k < size; k += kCopy) copy_piece<kWide>(to + k, line + k);
          } else {
            std::memcpy(to, line, size);
          }
          to += size;
        } else {
          to_ = to;
          finish_pieces(line, q, state, mark, pieces);
          to = to_;
          state = State::kText;
          pieces = 0;
        }
        to[0] = '\r';
        to[1] = '\n';
        to += 2;
        line = q + ending;
        if (end - line < 4 || is_tag(line, "<hr>")) goto done;
        stops &= bits_from(static_cast<size_t>(line - base));
      }
    }
  }
done:
  to_ = to;
  return static_cast<size_t>(line - begin);
}

// Notes the entity from the '&' at `mark` to the ';' at `semi` in pieces_,
// whose first *pieces are taken, when it is known. Returns false when the
// line has too many for pieces_.
__attribute__((always_inline)) inline bool BodyLineWriter::note_entity(const char* mark,
                                                                       const char* semi,
                                                                       size_t* pieces) {
  if (!decode_) return true;
  if (*pieces == kMaxPieces) return false;
  // Written whether known or not, and kept only when known: no branch.
  const std::string_view* r = entity_replacement_at(mark + 1, static_cast<size_t>(semi - mark - 1));
  pieces_[*pieces] = {mark, semi + 1, r};
  *pieces += r != nullptr;
  return true;
}

// Writes the line [line, end) with the `pieces` entities noted in pieces_
// decoded, and what closes a tag or an entity that `state` leaves open
// (the entity opened at `mark`), at to_.
void BodyLineWriter::finish_pieces(const char* line, const char* end, State state, const char* mark,
                                   size_t pieces) {
  char* to = to_;
  const char* run = line;
  for (size_t i = 0; i < pieces; ++i) {
    to = copy(to, run, static_cast<size_t>(pieces_[i].from - run));
    for (char c : *pieces_[i].replacement) *to++ = c;
    run = pieces_[i].to;
  }
  std::string_view close;
  if (state == State::kEntity) {
    const std::string_view* r = replacement(mark, end);
    if (r) {
      to = copy(to, run, static_cast<size_t>(mark - run));
      run = end;
    }
    close = r ? *r : ";";
  } else if (state == State::kTag) {
    close = ">";
  }
  to = copy(to, run, static_cast<size_t>(end - run));
  for (char c : close) *to++ = c;
  to_ = to;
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
