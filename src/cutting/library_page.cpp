#include "cutting/library_page.h"

#include "cutting/write_text.h"

namespace vantelle {

namespace {

// The page head is the one the board's library pages have always had, its
// two blanks between attributes included.
constexpr char kPageHead[] =
    "</title></head>\r\n<body BACKGROUND=\"../quarn_bg1.gif\" bgcolor=\"#ffffff\" "
    "text=\"#008000\"  LINK=\"#ff0000\" VLINK=\"#ff0000\">\r\n<p>\r\n\r\n\r\n";
constexpr char kPageStart[] = "<html><head><title>";
// A page written in UTF-8 says so, for browsers that would guess.
constexpr char kUtf8PageStart[] = "<html><head><meta charset=\"UTF-8\"><title>";
constexpr char kPageFooter[] = "<hr>\r\n</body></html>\r\n\r\n";

}  // namespace

void write_page_header(RunState& st) {
  std::string_view header = st.post.post_buf;
  write_text(st, (st.opt_flags & OPT_UTF8) ? kUtf8PageStart : kPageStart, WriteMode::NONE,
             NO_CONVERT);
  write_text(st, st.post.base_name, WriteMode::NONE, NO_CONVERT);
  write_text(st, kPageHead, WriteMode::NONE, NO_CONVERT);
  if (st.post.body_ptr != kNone) header = header.substr(0, st.post.body_ptr);
  write_text(st, header, WriteMode::CRLF, CONVERT);
  write_text(st, "<hr>", WriteMode::NONE, NO_CONVERT);
  // After the rule, the text after the header's "<p>"; with no "<p>", all
  // of the header after the name, so that a first body line that shares
  // the date's line is not lost.
  size_t rest = st.post.comment_ptr;
  if (rest == kNone && st.post.body_ptr < st.post.post_buf.size()) rest = st.post.body_ptr;
  if (rest != kNone) {
    write_text(st, std::string_view(st.post.post_buf).substr(rest), WriteMode::CRLF, CONVERT);
  }
}

void write_page_footer(RunState& st) {
  write_text(st, kPageFooter, WriteMode::NONE, NO_CONVERT);
}

}  // namespace vantelle
