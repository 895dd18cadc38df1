// A buffered output stream over a host file. It remembers the first failed
// write, and the system's reason for it, so that the failure can be reported
// once, when the stream is closed.
#pragma once

#include <cassert>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "platform/host.h"

namespace vantelle {

class OutStream {
 public:
  // `path` names the file in reports.
  explicit OutStream(std::unique_ptr<WriteFile> file, std::string path = {});
  OutStream(const OutStream&) = delete;
  OutStream& operator=(const OutStream&) = delete;
  ~OutStream() { close(); }

  // Buffers `bytes`; a full buffer goes to the file in one write, and so
  // does a large piece, after what is buffered.
  void write(std::string_view bytes) {
    note_reserved(0);
    // An empty view may point nowhere, which the copy may not be given.
    if (bytes.empty()) return;
    if (bytes.size() <= room_ && bytes.size() < kDirectSize) {
      std::memcpy(buf_.get() + used_, bytes.data(), bytes.size());
      used_ += bytes.size();
      room_ -= bytes.size();
      return;
    }
    write_through(bytes);
  }
  // Room for `size` bytes at the end of the buffer, flushed first when it
  // lacks that room, for the caller to fill and then commit(); null when
  // the buffer cannot give that much (a long text, a failed stream), and
  // write() is to take the text instead. Writing into the buffer spares a
  // copy and a call per piece on the hottest path.
  char* reserve(size_t size) {
    if (size <= room_) {
      note_reserved(size);
      return buf_.get() + used_;
    }
    return reserve_slow(size);
  }
  // Takes the first `size` bytes of the room reserve() gave, in one call or
  // several; a write() in between takes that room back.
  void commit(size_t size) {
#ifndef NDEBUG
    assert(size <= reserved_ && "commit() takes more than reserve() gave");
    reserved_ -= size;
#endif
    used_ += size;
    room_ -= size;
  }
  // From now on the stream writes to the file only up to a line end (LF):
  // each write holds whole lines, so that two programs appending to one
  // file never tear a line. A line longer than the buffer is written in
  // pieces.
  void write_whole_lines() {
    whole_lines_ = true;
  }

  // Flushes and closes; false when any write, the flush or the close failed.
  // Later calls do nothing and return the same answer.
  bool close();

  const std::string& path() const {
    return path_;
  }
  // The system's reason for the first failure; empty while there was none.
  const std::string& error() const {
    return error_;
  }
  // True once a write failed because the file system takes no more (see
  // FailureKind::kFull): the run then stops.
  bool failed_full() const {
    return failed_ && kind_ == FailureKind::kFull;
  }

 private:
  void write_through(std::string_view bytes);
  char* reserve_slow(size_t size);
  void write_lines(std::string_view bytes);
  void flush();
  void fail();
  void flush_lines();
  void note_reserved(size_t size) {
#ifndef NDEBUG
    reserved_ = size;
#else
    (void)size;
#endif
  }

  // A large buffer: the kernel takes one large write much faster than
  // several small ones.
  static constexpr size_t kBufferSize = 1024 * 1024;
  static constexpr size_t kDirectSize = 64 * 1024;
  std::unique_ptr<WriteFile> file_;
  std::unique_ptr<char[]> buf_;
  size_t used_ = 0;
  size_t room_ = 0;  // 0 once closed or failed: every write takes the slow path
  bool failed_ = false;
  std::string path_;
  std::string error_;
  FailureKind kind_ = FailureKind::kOther;  // what the first failure means
  bool whole_lines_ = false;
#ifndef NDEBUG
  // The room reserve() gave that commit() has not taken since (debug
  // builds check the bound).
  size_t reserved_ = 0;
#endif
};

}  // namespace vantelle
