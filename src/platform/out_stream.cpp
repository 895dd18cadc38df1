#include "platform/out_stream.h"

namespace vantelle {

void OutStream::write(std::string_view bytes) {
  // After a failure nothing more goes to the file: a later block written
  // after a lost one would leave a hole in the middle of the text.
  if (failed_ || !file_) return;
  if (buf_.size() + bytes.size() <= kBufferSize) {
    buf_.append(bytes);
    return;
  }
  flush();
  if (bytes.size() >= kBufferSize) {
    if (!failed_ && !file_->write(bytes.data(), bytes.size())) failed_ = true;
  } else {
    buf_.append(bytes);
  }
}

void OutStream::flush() {
  if (!buf_.empty() && !failed_ && !file_->write(buf_.data(), buf_.size())) failed_ = true;
  buf_.clear();
}

bool OutStream::close() {
  if (file_) {
    flush();
    if (!file_->close()) failed_ = true;
    file_.reset();
  }
  return !failed_;
}

}  // namespace vantelle
