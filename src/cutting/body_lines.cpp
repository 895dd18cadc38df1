#include "cutting/body_lines.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>

#include "cutting/entities.h"
#include "io/byte_scan.h"

namespace vantelle {

namespace {

// Lines are copied in pieces of this size, past their end into spare room:
// most lines go in one copy that costs no call and no guess at their length.
constexpr size_t kCopy = 128;

// Body lines straight from the reader's block, written the way the text
// writer writes them. One pass over bit masks of the block's stops (CR,
// LF, '<', '>', '&', ';') finds the line ends (CR, LF, "<br>" in any letter
// case; the LF of a CR LF is no line end) with the rules of LineReader and,
// within a line, its tags and entities with the rules of ConvertWriter. A
// line goes out as it is read, into room taken from the stream's buffer,
// mostly in copies of a fixed size, and counts once its end is found; so a
// line that may not end in the block is left whole to the general path.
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
  static constexpr size_t kBlock = 64;
  static constexpr size_t kWindow = 16;  // blocks whose masks are taken at once
  // The room a line needs beyond its bytes: a close, CR LF and a copy's
  // overrun.
  static constexpr size_t kSlack = 3 + kCopy;
  // The room taken from the stream at a time.
  static constexpr size_t kRoom = 64 * 1024;

  template <bool kWide>
  size_t write_lines();
#ifdef VANTELLE_AVX2
  size_t write_lines_avx2();
#endif
  char* close_line(char* out, State state, const char* mark, const char* end) const;
  void make_room(size_t size);
  void make_room_keeping(char** to, char** out, char** limit, size_t size);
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
  // Room in the stream's buffer, [to_, limit_), taken and not yet filled;
  // in scratch_ when the buffer cannot give it.
  char* room_ = nullptr;
  char* to_ = nullptr;
  char* limit_ = nullptr;
  bool in_scratch_ = false;
  std::string scratch_;
};

// Every known entity decodes to one byte, which the loop writes without a
// test of its length.
constexpr bool replacements_are_single_bytes() {
  for (const Entity& entity : kEntityTable) {
    if (entity.replacement.size() != 1) return false;
  }
  return true;
}
static_assert(replacements_are_single_bytes());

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
// it is before `end` to see that it does not begin with "<hr>".
inline bool takes_line(const char* line, const char* end) {
  return end - line >= 4 && !is_tag(line, "<hr>");
}

// Copies kCopy bytes. Where `kWide`, in 32-byte moves once the loop is built
// for AVX2 (the compiler makes 16-byte ones of a memcpy).
template <bool kWide>
VANTELLE_ALWAYS_INLINE void copy_piece(char* to, const char* from) {
#ifdef VANTELLE_AVX2
  if constexpr (kWide) {
    typedef char Wide __attribute__((vector_size(32)));
    for (size_t i = 0; i < kCopy; i += 32) {
      Wide v;
      std::memcpy(&v, from + i, 32);
      std::memcpy(to + i, &v, 32);
    }
    return;
  }
#endif
  std::memcpy(to, from, kCopy);
}

// Copies the `size` bytes at `from` to `to`, which has kCopy bytes of room
// to spare after them, and returns the end of the copy. A copy reads past
// its end only where the bytes go on, up to `bytes_end`.
template <bool kWide>
VANTELLE_ALWAYS_INLINE char* copy(char* to, const char* from, size_t size, const char* bytes_end) {
  if (static_cast<size_t>(bytes_end - from) >= size + kCopy) {
    copy_piece<kWide>(to, from);
    for (size_t i = kCopy; i < size; i += kCopy) copy_piece<kWide>(to + i, from + i);
  } else {
    std::memcpy(to, from, size);
  }
  return to + size;
}

#ifdef VANTELLE_AVX2
// One bit for each of the 32 bytes at `p` that is no stop (CR, LF, '<',
// '>', '&', ';'), from two table lookups a byte: its low half names the
// stops it may be, its high half those it may be too, and a stop is where
// the two meet.
__attribute__((target("avx2"))) inline uint32_t no_stops_avx2(const char* p) {
  // Bit 0: 0x0A, 0x0D; bit 1: 0x26; bit 2: 0x3B, 0x3C, 0x3E.
  const __m256i low = _mm256_setr_epi8(0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 1, 4, 4, 1, 4, 0,  //
                                       0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 1, 4, 4, 1, 4, 0);
  const __m256i high = _mm256_setr_epi8(1, 0, 2, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  //
                                        1, 0, 2, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
  __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
  __m256i halves = _mm256_and_si256(_mm256_srli_epi16(v, 4), _mm256_set1_epi8(0x0F));
  __m256i kinds = _mm256_and_si256(_mm256_shuffle_epi8(low, v), _mm256_shuffle_epi8(high, halves));
  return static_cast<uint32_t>(
      _mm256_movemask_epi8(_mm256_cmpeq_epi8(kinds, _mm256_setzero_si256())));
}

// The stops of `blocks` blocks of 64 bytes at `p`, as block_masks finds
// them.
__attribute__((target("avx2"))) void stop_masks_avx2(const char* p, size_t blocks,
                                                     uint64_t* masks) {
  for (size_t i = 0; i < blocks; ++i, p += 64) {
    masks[i] = ~(uint64_t{no_stops_avx2(p)} | uint64_t{no_stops_avx2(p + 32)} << 32);
  }
}
#endif

// The masks of the stops of `blocks` blocks of 64 bytes at `p`: by table
// where `kWide`, else by comparison on the narrower paths.
template <bool kWide>
VANTELLE_ALWAYS_INLINE void stop_masks(const char* p, size_t blocks, uint64_t* masks) {
#ifdef VANTELLE_AVX2
  if constexpr (kWide) return stop_masks_avx2(p, blocks, masks);
#endif
  scan_detail::block_masks<'\r', '\n', '>', '<', '&', ';'>(p, blocks, masks);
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
// stores might alias a member, which would then be read again. The line
// being read is written at [to, out) as far as `run`, where its bytes not
// yet written start; an entity that decodes is written when its ';' is
// found, so that every line end costs the same whether its line holds
// entities or not.
template <bool kWide>
VANTELLE_ALWAYS_INLINE size_t BodyLineWriter::write_lines() {
  const char* const begin = begin_;
  const char* const end = begin_ + size_;
  const char* line = begin;
  if (!takes_line(line, end)) return 0;
  // Whole blocks that leave 3 bytes after them: a "<br>", a CR LF and the
  // start of the next line can be looked at without a test.
  const size_t blocks = size_ >= kBlock + 3 ? (size_ - 3) / kBlock : 0;
  uint64_t masks[kWindow];
  State state = State::kText;
  const char* mark = nullptr;  // the '&' that opened the entity
  const char* run = line;
  char* to = to_;
  char* out = to;
  char* limit = limit_;
  const bool decode = decode_;
  // Writes the line's bytes up to the entity from `mark` to `semi`, and
  // the entity decoded if it is known, as it stands if not; no branch
  // tells the two apart, as they come in no order.
  auto put_entity = [&](const char* semi) {
    const std::string_view* r =
        decode ? entity_replacement_at(mark + 1, static_cast<size_t>(semi - mark - 1)) : nullptr;
    size_t kept = static_cast<size_t>((r != nullptr ? mark : semi + 1) - run);
    if (static_cast<size_t>(limit - out) < kept + kSlack) {
      make_room_keeping(&to, &out, &limit, kept + kSlack);
    }
    out = copy<kWide>(out, run, kept, end);
    out[0] = r != nullptr ? (*r)[0] : ';';
    out += r != nullptr;
    run = semi + 1;
  };
  for (size_t window = 0; window < blocks; window += kWindow) {
    size_t count = blocks - window < kWindow ? blocks - window : kWindow;
    const char* first = begin + window * kBlock;
#if defined(__GNUC__)
    // The file's pages come from memory, not the cache: ask for those two
    // windows on early, across the page ends where the processor's own
    // prefetching stops.
    const size_t ahead_end = std::min(size_, (window + 3 * kWindow) * kBlock);
    for (size_t ahead = (window + 2 * kWindow) * kBlock; ahead < ahead_end; ahead += kBlock) {
      __builtin_prefetch(begin + ahead);
    }
#endif
    stop_masks<kWide>(first, count, masks);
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
                put_entity(base + std::countr_zero(stops));
                stops &= stops - 1;
              } else {
                state = State::kEntity;
              }
            }
            continue;
          default:  // ';'
            if (state != State::kEntity) continue;
            state = State::kText;
            put_entity(q);
            continue;
        }
        // The line ends at q: the rest of it, what closes a tag or an
        // entity left open, and CR LF.
        size_t size = static_cast<size_t>(q - run);
        if (static_cast<size_t>(limit - out) < size + kSlack) {
          make_room_keeping(&to, &out, &limit, size + kSlack);
        }
        out = copy<kWide>(out, run, size, end);
        if (state != State::kText) {
          out = close_line(out, state, mark, q);
          state = State::kText;
        }
        out[0] = '\r';
        out[1] = '\n';
        to = out += 2;
        line = run = q + ending;
        if (!takes_line(line, end)) goto done;
        stops &= bits_from(static_cast<size_t>(line - base));
      }
    }
  }
done:
  to_ = to;
  return static_cast<size_t>(line - begin);
}

// Closes at `out` a line that ends at `end` with a tag or, from `mark`, an
// entity left open (its bytes written as they stand), and returns the end
// of what it wrote: a known name decodes, as it would before a ';'.
char* BodyLineWriter::close_line(char* out, State state, const char* mark, const char* end) const {
  if (state == State::kTag) {
    *out++ = '>';
  } else if (const std::string_view* r = replacement(mark, end)) {
    out -= end - mark;
    for (char c : *r) *out++ = c;
  } else {
    *out++ = ';';
  }
  return out;
}

// make_room for `size` bytes after the part of a line already written at
// [*to, *out), which moves with it.
void BodyLineWriter::make_room_keeping(char** to, char** out, char** limit, size_t size) {
  std::string part(*to, *out);
  to_ = *to;
  make_room(part.size() + size);
  if (!part.empty()) std::memcpy(to_, part.data(), part.size());
  *to = to_;
  *out = to_ + part.size();
  *limit = limit_;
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
  return st.options.block_bodies && st.post.post_buf.empty() && !(st.opt_flags & OPT_COMMENT_CUT) &&
         (!(st.opt_flags & OPT_LIBRARY) || st.post.pre_flag);
}

size_t write_body_lines(RunState& st, std::string_view bytes) {
  OutStream* out = st.out.out_file ? st.out.out_file.get() : st.out.junk_file.get();
  if (!out) return 0;
  return BodyLineWriter(out, bytes, /*decode=*/!(st.opt_flags & OPT_LIBRARY)).write();
}

}  // namespace vantelle
