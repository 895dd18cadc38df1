#include "cutting/seen_posts.h"

#include <cstring>

namespace vantelle {

void PostLines::start(std::string_view line) {
  stream_.reset();
  used_ = 0;
  add(line);
}

void PostLines::add(std::string_view line) {
  if (!scratch_) scratch_ = std::make_unique<char[]>(kScratchSize);
  if (kScratchSize - used_ <= line.size()) {
    flush();
    if (line.size() >= kScratchSize) {
      stream_.update(line.data(), line.size());
      line = {};
    }
  }
  // An empty view may point nowhere, which the copy may not be given.
  if (!line.empty()) std::memcpy(scratch_.get() + used_, line.data(), line.size());
  used_ += line.size();
  scratch_[used_++] = '\n';
}

void PostLines::flush() {
  if (used_ > 0) stream_.update(scratch_.get(), used_);
  used_ = 0;
}

PostLines::Span PostLines::room() {
  if (!scratch_) scratch_ = std::make_unique<char[]>(kScratchSize);
  return {scratch_.get() + used_, scratch_.get() + kScratchSize};
}

PostLines::Span PostLines::flush_to(char* to) {
  done(to);
  flush();
  return room();
}

Digest128 PostLines::digest() {
  flush();
  return stream_.digest();
}

}  // namespace vantelle
