// The posts a run has cut, each known by a digest of its logical lines, so
// that a post that overlapping logs hold twice is cut once.
#pragma once

#include <cstddef>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

#include "cutting/path_set.h"
#include "io/byte_scan.h"
#include "io/flat_table.h"
#include "platform/digest.h"

namespace vantelle {

// The logical lines of one post, digested as they come. Each line goes
// into a scratch buffer with an LF after it (no logical line holds one, so
// no two runs of lines give the same bytes), and the buffer is digested a
// whole buffer at a time.
class PostLines {
 public:
  // Room in the scratch buffer, for a caller that copies many lines into it
  // itself (see FastLines).
  struct Span {
    char* to;
    char* end;
  };

  // A new post begins with `line`.
  void start(std::string_view line);
  // The post's next line.
  void add(std::string_view line);
  // The digest of the post's lines so far.
  Digest128 digest();

  // The room left; then `done` with where the lines copied into it end.
  Span room();
  void done(char* to) { used_ = static_cast<size_t>(to - scratch_.get()); }
  // Digests what was copied up to `to` and gives the whole buffer again.
  Span flush_to(char* to);

  static constexpr size_t kScratchSize = 64 * 1024;

 private:
  void flush();

  DigestStream stream_;
  std::unique_ptr<char[]> scratch_;  // made at the first line
  size_t used_ = 0;
};

// Lines copied into a post's scratch buffer by a loop that takes many: the
// room's ends are the loop's own (no byte it stores can alias them), and
// a short line goes in whole pieces, past its end, where the bytes after
// it may be read.
class FastLines {
 public:
  static constexpr size_t kPiece = 64;
  static constexpr size_t kShortLine = 4 * kPiece;

  explicit FastLines(PostLines& lines) : lines_(lines), span_(lines.room()) {}
  ~FastLines() { lines_.done(span_.to); }
  FastLines(const FastLines&) = delete;
  FastLines& operator=(const FastLines&) = delete;

  VANTELLE_ALWAYS_INLINE void add(const char* line, size_t size, const char* readable) {
    if (size <= kShortLine && static_cast<size_t>(readable - line) >= kShortLine) {
      if (static_cast<size_t>(span_.end - span_.to) <= kShortLine)
        span_ = lines_.flush_to(span_.to);
      char* to = span_.to;
      for (size_t i = 0; i < size; i += kPiece) copy_piece<kPiece>(to + i, line + i);
      to[size] = '\n';
      span_.to = to + size + 1;
      return;
    }
    lines_.done(span_.to);
    lines_.add(std::string_view(line, size));
    span_ = lines_.room();
  }

 private:
  PostLines& lines_;
  PostLines::Span span_;
};

// The digests of the posts cut, in an open-addressing table of 16-byte
// slots that grows at three quarters full, and the names of their files:
// a few tens of bytes a post. Posts with the same lines have the same
// header and so the same file name: only a post whose name was cut before
// can be one seen before, and only such a post needs its digest before it
// is cut.
class SeenPosts {
 public:
  bool contains(const Digest128& digest) const { return digests_.contains(Entry::of(digest)); }
  void insert(const Digest128& digest) {
    bool added;
    digests_.find_or_add(Entry::of(digest), &added);
  }
  size_t size() const { return digests_.size(); }

  // A post file named `base_name` was cut.
  void add_name(std::string_view base_name) { names_.insert(base_name); }
  bool has_name(std::string_view base_name) const { return names_.contains(base_name); }

 private:
  // The all-zero digest stands for an empty slot: a digest of that value is
  // kept as another, which only a second such coincidence could meet.
  struct Entry {
    Digest128 digest;  // all zero: an empty slot
    static Entry of(const Digest128& d) { return {d == Digest128{} ? Digest128{0, 1} : d}; }
    bool empty() const { return digest == Digest128{}; }
    // The digest's bits are as good as random: its low word picks the slot.
    uint64_t hash() const { return digest.low; }
    bool same_key(const Entry& other) const { return digest == other.digest; }
  };

  FlatTable<Entry> digests_;
  PathSet names_;
};

}  // namespace vantelle
