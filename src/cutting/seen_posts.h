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
#include "platform/digest.h"

namespace vantelle {

// The logical lines of one post, digested as they come. Each line goes
// into a scratch buffer with an LF after it (no logical line holds one, so
// no two runs of lines give the same bytes), and the buffer is digested a
// whole buffer at a time.
class PostLines {
 public:
  // A new post begins with `line`.
  void start(std::string_view line);
  // The post's next line.
  void add(std::string_view line);
  // The same, where the bytes after the line up to `readable` may be read:
  // a short line is then copied in whole pieces, with no call.
  VANTELLE_ALWAYS_INLINE void add(std::string_view line, const char* readable) {
    size_t size = line.size();
    if (scratch_ && size <= kShortLine && used_ + kShortLine + 1 <= kScratchSize &&
        static_cast<size_t>(readable - line.data()) >= kShortLine) {
      char* to = scratch_.get() + used_;
      for (size_t i = 0; i < size; i += kPiece) std::memcpy(to + i, line.data() + i, kPiece);
      to[size] = '\n';
      used_ += size + 1;
      return;
    }
    add(line);
  }
  // The digest of the post's lines so far.
  Digest128 digest();

  static constexpr size_t kScratchSize = 64 * 1024;
  static constexpr size_t kPiece = 32;
  static constexpr size_t kShortLine = 8 * kPiece;  // copied in pieces, a few past its end

 private:
  void flush();

  DigestStream stream_;
  std::unique_ptr<char[]> scratch_;  // made at the first line
  size_t used_ = 0;
};

// The digests of the posts cut, in an open-addressing table of 16-byte
// slots that grows at three quarters full, and the names of their files:
// a few tens of bytes a post. Posts with the same lines have the same
// header and so the same file name: only a post whose name was cut before
// can be one seen before, and only such a post needs its digest before it
// is cut.
class SeenPosts {
 public:
  bool contains(const Digest128& digest) const;
  void insert(const Digest128& digest);
  size_t size() const { return count_; }

  // A post file named `base_name` was cut.
  void add_name(std::string_view base_name) { names_.insert(base_name); }
  bool has_name(std::string_view base_name) const { return names_.contains(base_name); }

 private:
  // The slot of `digest`, or of the empty one where it would go.
  size_t slot_of(const Digest128& digest) const;
  void grow();

  std::vector<Digest128> slots_;  // an all-zero slot is empty
  size_t count_ = 0;
  PathSet names_;
};

}  // namespace vantelle
