// The first reading of LST.TXT for the index: what each line is in the
// pages (a post's row, a line shown as it stands, or nothing: an empty line
// or a post listed before), the writer directories with their writer, and
// the counts the pages show. It keeps 12 bytes a line and a few tables of
// digests; the pages read the lines again as they are written.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "io/line_reader.h"
#include "platform/host.h"

namespace vantelle {

// Tells whether the run made the file at a path (as the file system names
// it): such a file needs no look on the disk.
using MadeByRun = std::function<bool(std::string_view path)>;

// A post's row links to its file; a line that is no listing line (or names
// no file of the library) shows as it stands; an empty line and a post
// listed before with the same path, writer and title show nothing.
enum class RowKind : uint8_t { kHidden, kText, kPost };

class LineInfo {
 public:
  static constexpr uint32_t kMaxDirs = (uint32_t{1} << 28) - 1;

  LineInfo() = default;
  LineInfo(RowKind kind, bool utf8, bool missing, uint32_t dir, uint32_t thread, size_t length)
      : bits_(static_cast<uint32_t>(kind) << 30 | uint32_t{utf8} << 29 | uint32_t{missing} << 28 |
              dir),
        thread_(thread),
        length_(length > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(length)) {}

  RowKind kind() const { return static_cast<RowKind>(bits_ >> 30); }
  // The line was written under -u (is_utf8_listing).
  bool utf8() const { return (bits_ >> 29 & 1) != 0; }
  // The listed file does not exist.
  bool missing() const { return (bits_ >> 28 & 1) != 0; }
  // 0 for a file of the current directory, else 1 + its writer directory's
  // index in ListingScan::dirs.
  uint32_t dir() const { return bits_ & kMaxDirs; }
  // A post's thread: the threads are numbered in the order of their first post.
  uint32_t thread() const { return thread_; }
  // The line's length in bytes (at most UINT32_MAX), to know it again by.
  uint32_t length() const { return length_; }

 private:
  uint32_t bits_ = 0;  // kind, utf8, missing, dir
  uint32_t thread_ = 0;
  uint32_t length_ = 0;
};

struct WriterDir {
  std::string dir;      // as the file system names it
  std::string heading;  // HTML: the writer's name (of its first row) and the directory's
  size_t posts = 0;
  bool present = false;  // one of its listed files exists: it gets pages
};

struct ListingScan {
  std::deque<LineInfo> lines;  // one for each line of LST.TXT, in order
  std::vector<WriterDir> dirs;
  size_t posts = 0;    // post rows
  size_t writers = 0;  // the writers' names of those rows
  size_t threads = 0;
};

// The parts of a listed path: an optional writer directory and the file.
struct ListedPath {
  std::string_view dir;
  std::string_view file;
};

// Splits a path the cut could have written: a file name, or a writer
// directory and a file name, relative to the current directory. Anything
// else (an absolute path, "..", a drive) names no file of the library.
bool split_listed_path(std::string_view path, const Host& host, ListedPath* parts);

// Reads the lines of LST.TXT from `reader` into `scan`. False when a read
// failed (`*error` says why) or the run was interrupted.
bool scan_listing(Host& host, LineReader& reader, const MadeByRun& made, ListingScan* scan,
                  std::string* error);

}  // namespace vantelle
