#include "io/out_stream.h"

#include <vector>

namespace vantelle {

namespace {

// Buffers of closed streams, kept for the next streams: a run opens one
// stream per post file, and a fresh buffer for each would cost an
// allocation and its page faults per post. The tool runs on one thread.
constexpr size_t kSpareBuffers = 4;

std::vector<std::unique_ptr<char[]>>& spare_buffers() {
  static std::vector<std::unique_ptr<char[]>> spares;
  return spares;
}

}  // namespace

OutStream::OutStream(std::unique_ptr<WriteFile> file, std::string path)
    : file_(std::move(file)), path_(std::move(path)) {
  if (!file_) return;
  std::vector<std::unique_ptr<char[]>>& spares = spare_buffers();
  if (spares.empty()) {
    buf_.reset(new char[kBufferSize]);
  } else {
    buf_ = std::move(spares.back());
    spares.pop_back();
  }
  room_ = kBufferSize;
}

void OutStream::write_through(std::string_view bytes) {
  // After a failure nothing more goes to the file: a later block written
  // after a lost one would leave a hole in the middle of the text.
  if (failed_ || !file_) return;
  if (whole_lines_) {
    write_lines(bytes);
    return;
  }
  flush();
  if (failed_) return;
  if (bytes.size() >= kDirectSize) {
    if (!file_->write(bytes.data(), bytes.size())) fail();
    return;
  }
  std::memcpy(buf_.get(), bytes.data(), bytes.size());
  used_ = bytes.size();
  room_ = kBufferSize - used_;
}

char* OutStream::reserve_slow(size_t size) {
  note_reserved(0);
  if (failed_ || !file_ || size > kBufferSize / 2) return nullptr;
  if (whole_lines_) {
    flush_lines();
  } else {
    flush();
  }
  if (size > room_) return nullptr;
  note_reserved(size);
  return buf_.get() + used_;
}

void OutStream::fail() {
  if (!failed_) {
    error_ = file_->error();
    kind_ = file_->error_kind();
  }
  failed_ = true;
  room_ = 0;
}

void OutStream::write_lines(std::string_view bytes) {
  if (bytes.size() > room_) flush_lines();
  if (failed_) return;
  if (bytes.size() <= room_) {
    std::memcpy(buf_.get() + used_, bytes.data(), bytes.size());
    used_ += bytes.size();
    room_ -= bytes.size();
    return;
  }
  // The line does not fit the buffer: what it holds and `bytes` go as they
  // are.
  flush();
  if (!failed_ && !file_->write(bytes.data(), bytes.size())) fail();
}

// Writes the buffer up to its last line end; the start of a line after it
// moves to the front of the buffer.
void OutStream::flush_lines() {
  size_t end = std::string_view(buf_.get(), used_).rfind('\n');
  if (end == std::string_view::npos) return;
  ++end;
  if (!file_->write(buf_.get(), end)) {
    fail();
    return;
  }
  std::memmove(buf_.get(), buf_.get() + end, used_ - end);
  used_ -= end;
  room_ = kBufferSize - used_;
}

void OutStream::flush() {
  if (used_ > 0 && !failed_ && !file_->write(buf_.get(), used_)) fail();
  used_ = 0;
  room_ = failed_ ? 0 : kBufferSize;
}

bool OutStream::close() {
  note_reserved(0);
  if (file_) {
    flush();
    if (!file_->close()) fail();
    file_.reset();
    room_ = 0;
    std::vector<std::unique_ptr<char[]>>& spares = spare_buffers();
    if (spares.size() < kSpareBuffers) spares.push_back(std::move(buf_));
    buf_.reset();
  }
  return !failed_;
}

}  // namespace vantelle
