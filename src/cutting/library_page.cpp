#include "cutting/library_page.h"

#include "cutting/convert_text.h"
#include "cutting/write_text.h"
#include "index/index_pages.h"
#include "index/page_html.h"
#include "text/ascii.h"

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

// The head of a -r page, around its charset and its title. The board's
// colours were chosen for its own background image, which a page of the
// library does not have: its font colours give way to the page's.
constexpr char kReaderStart[] =
    "<!DOCTYPE html>\r\n<html lang=\"ja\">\r\n<head>\r\n<meta charset=\"";
constexpr char kReaderTitle[] =
    "\">\r\n<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\r\n<title>";
constexpr char kReaderStyle[] =
    "</title>\r\n<style>\r\n"
    "body{max-width:42em;margin:1em auto;padding:0 1em;background:#fff;color:#222;"
    "line-height:1.7;overflow-wrap:anywhere}\r\n"
    "font{color:inherit}\r\n"
    "a{color:#05a}\r\n"
    "pre{white-space:pre-wrap}\r\n"
    "nav{font-size:90%}\r\n"
    "</style>\r\n</head>\r\n<body>\r\n";
// "目次": the directory's index pages; "前の投稿": the post listed before.
constexpr char kIndexLink[] = "<a href=\"INDEX.HTM\">\x96\xda\x8e\x9f</a>";
constexpr char kPreviousWord[] = "\x91O\x82\xcc\x93\x8a\x8d\x65";

// True when `text` holds a <pre> or <blockquote> tag, in any letter case,
// with or without attributes.
bool holds_block_tag(std::string_view text) {
  for (size_t lt = text.find('<'); lt != kNone; lt = text.find('<', lt + 1)) {
    for (std::string_view name : {"PRE", "BLOCKQUOTE"}) {
      std::string_view tag = text.substr(lt + 1);
      if (!fold_starts_with(tag, name)) continue;
      char after = tag.size() > name.size() ? tag[name.size()] : '>';
      if (after == '>' || after == ' ' || after == '\t' || after == '\r' || after == '\n') {
        return true;
      }
    }
  }
  return false;
}

// True when the markup walk sees a "<p>" tag in `text`, as write_text
// would in a library page.
bool holds_p_tag(std::string_view text) {
  ConvertRules rules;
  rules.decode_entities = false;
  rules.note_p_tags = true;
  OutRoom room(nullptr, 0, OutRoom::Texts::kAsWritten);
  MarkupWriter writer(room, rules, text.data() + text.size());
  write_marks(writer, text, {});
  writer.flush();
  return writer.p_tag();
}

// The name of the file at `path`, as a link from its own directory.
std::string_view file_part(const RunState& st, std::string_view path) {
  size_t start = path.size();
  while (start > 0 && !st.host.is_separator(path[start - 1])) --start;
  return path.substr(start);
}

// The links of a -r page: its directory's index (with -i) and the post
// that this run listed before it there.
std::string reader_links(const RunState& st) {
  std::string links;
  if (st.opt_flags & OPT_INDEX) links += kIndexLink;
  const std::string& previous = st.post.previous_post;
  if (!previous.empty() && previous != st.post.out_path) {
    if (!links.empty()) links += " | ";
    links += "<a rel=\"prev\" href=\"";
    append_href(links, file_part(st, previous), st.host);
    links += "\">";
    links += kPreviousWord;
    links += "</a>";
  }
  return links.empty() ? links : "<nav>" + links + "</nav>\r\n";
}

// The head of a -r page, titled with the post's title and writer.
void write_reader_head(RunState& st, const PostHeader& header) {
  std::string head = kReaderStart;
  head += (st.opt_flags & OPT_UTF8) ? "UTF-8" : "Shift_JIS";
  head += kReaderTitle;
  append_escaped(head, header.title_str);
  if (!header.title_str.empty() && !header.name_str.empty()) head += " - ";
  append_escaped(head, header.name_str);
  if (header.title_str.empty() && header.name_str.empty()) head += st.post.base_name;
  head += kReaderStyle;
  head += reader_links(st);
  write_text(st, head, WriteMode::NONE, NO_CONVERT);
}

void write_described_head(RunState& st) {
  write_text(st, (st.opt_flags & OPT_UTF8) ? kUtf8PageStart : kPageStart, WriteMode::NONE,
             NO_CONVERT);
  write_text(st, st.post.base_name, WriteMode::NONE, NO_CONVERT);
  write_text(st, kPageHead, WriteMode::NONE, NO_CONVERT);
}

}  // namespace

size_t page_rest_at(const RunState& st) {
  const PostState& post = st.post;
  if (post.body_ptr == kNone || post.body_ptr >= post.post_buf.size()) return post.comment_ptr;
  // With no "<p>" after the name, or a <pre> or <blockquote> before it (a
  // body that shares the date's line), and on every -r page, all of the
  // header after the name: the date and that body are not lost.
  if (post.comment_ptr == kNone || (st.opt_flags & OPT_READER)) return post.body_ptr;
  std::string_view before_p(post.post_buf.data() + post.body_ptr,
                            post.comment_ptr - 3 - post.body_ptr);
  return holds_block_tag(before_p) ? post.body_ptr : post.comment_ptr;
}

void write_page_header(RunState& st, const PostHeader& header) {
  std::string_view post_buf = st.post.post_buf;
  if (st.opt_flags & OPT_READER) {
    write_reader_head(st, header);
  } else {
    write_described_head(st);
  }
  std::string_view lead = post_buf;
  if (st.post.body_ptr != kNone) lead = lead.substr(0, st.post.body_ptr);
  write_text(st, lead, WriteMode::CRLF, CONVERT);
  write_text(st, "<hr>", WriteMode::NONE, NO_CONVERT);
  size_t rest = page_rest_at(st);
  if (rest == kNone) return;
  bool pre_flag = st.post.pre_flag;
  write_text(st, post_buf.substr(rest), WriteMode::CRLF, CONVERT);
  // The body's line ends are those of the page without the text before the
  // "<p>" mark: only a "<p>" after the mark switches them to CR LF.
  if (rest != st.post.comment_ptr && st.post.comment_ptr != kNone) {
    st.post.pre_flag = pre_flag || holds_p_tag(post_buf.substr(st.post.comment_ptr));
  }
}

void write_page_footer(RunState& st) {
  write_text(st, kPageFooter, WriteMode::NONE, NO_CONVERT);
}

}  // namespace vantelle
