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

namespace {

// The empty slot's value stands for no digest: a digest of that value is
// kept as another, which only a second such coincidence could meet.
Digest128 stored(const Digest128& digest) {
  return digest == Digest128{} ? Digest128{0, 1} : digest;
}

}  // namespace

size_t SeenPosts::slot_of(const Digest128& digest) const {
  size_t mask = slots_.size() - 1;
  // The digest's bits are as good as random: its low word picks the slot.
  for (size_t i = static_cast<size_t>(digest.low) & mask;; i = (i + 1) & mask) {
    if (slots_[i] == digest || slots_[i] == Digest128{}) return i;
  }
}

bool SeenPosts::contains(const Digest128& digest) const {
  if (slots_.empty()) return false;
  Digest128 key = stored(digest);
  return slots_[slot_of(key)] == key;
}

void SeenPosts::insert(const Digest128& digest) {
  if ((count_ + 1) * 4 > slots_.size() * 3) grow();
  Digest128 key = stored(digest);
  Digest128& slot = slots_[slot_of(key)];
  if (slot == key) return;
  slot = key;
  ++count_;
}

void SeenPosts::grow() {
  std::vector<Digest128> old(slots_.empty() ? 64 : slots_.size() * 2);
  old.swap(slots_);
  for (const Digest128& digest : old) {
    if (!(digest == Digest128{})) slots_[slot_of(digest)] = digest;
  }
}

}  // namespace vantelle
