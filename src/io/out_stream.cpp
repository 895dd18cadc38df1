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

void OutStream::fail() {
  if (!failed_) error_ = file_->error();
  failed_ = true;
  room_ = 0;
}

void OutStream::flush() {
  if (used_ > 0 && !failed_ && !file_->write(buf_.get(), used_)) fail();
  used_ = 0;
  room_ = failed_ ? 0 : kBufferSize;
}

bool OutStream::close() {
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
