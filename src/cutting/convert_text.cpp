#include "cutting/convert_text.h"

#include <algorithm>

namespace vantelle {

OutRoom::Span OutRoom::take(char* kept, char* used, size_t size) {
  std::string part(kept, used);
  give_back(kept);
  size_t want = std::max(chunk_, part.size() + size);
  begin_ = stream_ ? stream_->reserve(want) : nullptr;
  in_scratch_ = begin_ == nullptr;
  if (in_scratch_) {
    scratch_.resize(want);
    begin_ = scratch_.data();
  }
  part.copy(begin_, part.size());
  return {begin_, begin_ + want};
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

}  // namespace vantelle
