#include "cutting/convert_text.h"

#include <algorithm>

namespace vantelle {

OutRoom::Span OutRoom::take(char* kept, char* used, size_t size) {
  if (!whole_texts_) kept = used;
  std::string part(kept, used);
  give_back(kept);
  // A text written as it goes takes rooms each at least twice the last, up
  // to what the stream's buffer gives, so that a long text takes few.
  size_t want = std::max({chunk_, part.size() + size, 2 * part.size(), last_want_});
  if (!whole_texts_) last_want_ = std::min(2 * want, kMaxGrownRoom);
  begin_ = stream_ ? stream_->reserve(want) : nullptr;
  in_scratch_ = begin_ == nullptr;
  if (in_scratch_) {
    scratch_.resize(want);
    begin_ = scratch_.data();
  }
  part.copy(begin_, part.size());
  return {begin_, begin_ + part.size(), begin_ + want};
}

void OutRoom::give_back(char* used) {
  if (!begin_) return;
  size_t size = static_cast<size_t>(used - begin_);
  if (!in_scratch_) {
    stream_->commit(size);
  } else if (stream_ && size != 0) {
    stream_->write(std::string_view(begin_, size));
  }
  begin_ = nullptr;
}

size_t MarkupWriter::make_room(size_t size, size_t extra) {
  for (; size > kLongRun; size -= kLongRun) {
    to_ = convert_detail::copy_run(room(kLongRun), run_, kLongRun, readable_);
    run_ += kLongRun;
  }
  room(size + extra);
  return size;
}

}  // namespace vantelle
