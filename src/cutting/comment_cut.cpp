#include "cutting/comment_cut.h"

#include "cutting/board_words.h"
#include "text/ascii.h"

namespace vantelle {

void CommentCut::start_line(bool cut_on, std::string_view line) {
  // The separator holds no ASCII letter: the fold compares it exactly.
  separator_line_ = cut_on && fold_starts_with(line, kCommentSeparator);
}

void CommentCut::toggle(std::unique_ptr<OutStream>& out_file) {
  if (!hold_file) {
    hold_file = std::move(out_file);
  } else {
    out_file = std::move(hold_file);
  }
}

bool CommentCut::give_back(std::unique_ptr<OutStream>& out_file) {
  if (!hold_file) return false;
  out_file = std::move(hold_file);
  return true;
}

}  // namespace vantelle
