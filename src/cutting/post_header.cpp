#include "cutting/post_header.h"

#include "cutting/board_words.h"
#include "index/listing_line.h"
#include "messages/messages.h"

namespace vantelle {

namespace {

// The byte at `pos`, or NUL past the end: the date picks below sit at fixed
// distances from a match and may run past the end of the header.
char byte_at(const std::string& text, size_t pos) {
  return pos < text.size() ? text[pos] : '\0';
}

// Copies from `start` up to the next `stop` byte (or the end) into `out` and
// returns the position where copying stopped.
size_t copy_until(const std::string& text, size_t start, char stop, std::string& out) {
  size_t end = std::min(text.find(stop, start), text.size());
  out.assign(text, start, end - start);
  return end;
}

// The title follows the first "<b>". Returns the cursor, or kNone.
size_t read_title(RunState& st) {
  size_t at = st.post.post_buf.find("<b>");
  if (at == kNone) return kNone;
  return copy_until(st.post.post_buf, at + 3, '<', st.post.title_str);
}

// The writer's name follows the next "<b>", past one tag (the mail link)
// that may stand directly after it. Returns the cursor, or kNone.
size_t read_name(RunState& st, size_t cursor) {
  const std::string& buf = st.post.post_buf;
  size_t at = buf.find("<b>", cursor);
  if (at == kNone) return kNone;
  at += 3;
  if (byte_at(buf, at) == '<') at = std::min(buf.find('>', at), buf.size() - 1) + 1;
  return copy_until(buf, at, '<', st.post.name_str);
}

size_t find_either(const std::string& text, std::string_view a, std::string_view b, size_t from) {
  size_t at = text.find(a, from);
  return at != kNone ? at : text.find(b, from);
}

// body_ptr: after the "</b>" that closes the name, its blanks and one more
// tag; comment_ptr: after the first "<p>" from there.
void find_cut_points(RunState& st, size_t cursor) {
  const std::string& buf = st.post.post_buf;
  size_t body = find_either(buf, "</b>", "</B>", cursor);
  if (body == kNone) return;
  body += 4;
  while (byte_at(buf, body) == ' ') ++body;
  if (byte_at(buf, body) == '<') {
    body = buf.find('>', body);
    if (body == kNone) return;
    ++body;
  }
  st.post.body_ptr = body;
  size_t comment = find_either(buf, "<p>", "<P>", body);
  if (comment != kNone) st.post.comment_ptr = comment + 3;
}

// A month digit pair: "0n" gives n, "1n" gives n + 0x11 ('A' for 10), any
// other tens byte gives no month. Returns how far the day digits start.
size_t month_code(char tens, char units, char* month) {
  if (tens == '0') {
    *month = units;
  } else if (tens == '1') {
    *month = static_cast<char>(static_cast<unsigned char>(units) + 0x11);
  } else {
    *month = '\0';
    return 1;
  }
  return 2;
}

// The date from the value attribute: month digits 7 bytes after "value",
// then eight bytes of day and time.
void read_value_date(const std::string& buf, size_t value, char* month, std::string& temp_str) {
  size_t v = value + 7;
  size_t start = v + month_code(byte_at(buf, v), byte_at(buf, v + 1), month);
  for (size_t i = 0; i < 8; ++i) temp_str.push_back(byte_at(buf, start + i));
}

// The date written as MM月DD日(W)hh時mm分ss秒, picked at fixed distances
// from "月" (deliberate: the board writes these fields at fixed widths).
void read_japanese_date(const std::string& buf, size_t cursor, char* month, std::string& temp_str) {
  if (buf.find(kSecondKanji, cursor) == kNone) return;
  size_t m = buf.find(kMonthKanji, cursor);
  if (m == kNone) return;
  char tens = m >= 2 ? buf[m - 2] : '\0';
  size_t p = m + month_code(tens, byte_at(buf, m - 1), month);
  for (size_t offset : {0, 1, 8, 9, 12, 13, 16, 17}) temp_str.push_back(byte_at(buf, p + offset));
}

// temp_str ends at its first NUL.
void end_at_nul(std::string& temp_str) {
  temp_str.resize(std::min(temp_str.find('\0'), temp_str.size()));
}

// True when a date read as `month` and `temp_str` names a post file. A month
// code that is a path separator would put the file elsewhere: it names none.
bool names_file(const RunState& st, char month, const std::string& temp_str) {
  return month != '\0' && !st.host.is_separator(month) && parse_decimal(temp_str) != 0;
}

// The date from the value attribute after the name, else from the date
// written out. A "value" that names no file (a word in a first body line
// that shares the header's last line, say) gives way to a date written out.
void read_date(const RunState& st, size_t cursor, char* month, std::string& temp_str) {
  const std::string& buf = st.post.post_buf;
  size_t value = buf.find("value", cursor);
  if (value == kNone) {
    read_japanese_date(buf, cursor, month, temp_str);
    end_at_nul(temp_str);
    return;
  }
  read_value_date(buf, value, month, temp_str);
  end_at_nul(temp_str);
  if (names_file(st, *month, temp_str)) return;
  char written_month = '\0';
  std::string written;
  read_japanese_date(buf, cursor, &written_month, written);
  end_at_nul(written);
  if (!names_file(st, written_month, written)) return;
  *month = written_month;
  temp_str = std::move(written);
}

// Creates the post file named by st.post.base_name and writes its listing lines.
int open_post_file(RunState& st) {
  std::string dir;
  if (st.opt_flags & OPT_WRITER_DIRS) {
    dir = select_writer_dir(st.writer_list, st.post.name_str, st.opt_flags & OPT_DEBUG, st.host);
  }
  std::string name = st.post.base_name + ((st.opt_flags & OPT_LIBRARY) ? ".HTM" : ".TXT");
  // Listing lines show the CP932 path; the file system has the writer
  // directory under its own name for it.
  st.post.out_path = dir + name;
  std::string path = st.host.file_name_of(dir) + name;

  bool is_input = false;
  auto file = st.post_files.open(path, st.opt_flags & OPT_UTF8, &is_input);
  if (!file) {
    st.out.out_file.reset();
    st.out.comment_cut.hold_file.reset();
    st.host.print({kOutFileOpenError});
    report(st.host, log_text(st.post.out_path), is_input ? kIsTheInput : st.host.last_error());
    return 0;
  }
  st.out.out_file = std::make_unique<OutStream>(std::move(file), st.post.out_path);

  const std::string& path_shown = st.post.out_path;
  if (st.out.lst_file) {
    write_listing_line(*st.out.lst_file, path_shown, st.post.name_str, st.post.title_str);
  }
  st.host.print({"    ", listing_padding(path_shown), log_text(path_shown), "  ",
                 log_text(st.post.name_str), "  ", log_text(st.post.title_str), "\n"});
  return 1;
}

void print_debug(RunState& st, char month, const std::string& temp_str) {
  st.host.print({kDebugTitle, log_text(st.post.title_str), "\n", kDebugName,
                 log_text(st.post.name_str), "\n", kDebugMonth,
                 log_text(std::string_view(&month, 1)), "\n", kDebugTemp, log_text(temp_str), "\n",
                 kDebugMail, log_text(st.post.mail_str), "\n", "\n"});
}

}  // namespace

int32_t parse_decimal(std::string_view text) {
  if (text.empty()) return 0;
  uint32_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return 0;
    value = value * 10 + static_cast<uint32_t>(c - '0');
  }
  return static_cast<int32_t>(value);
}

int parse_post_header(RunState& st) {
  int result = 1;
  char month = '\0';
  std::string temp_str;
  st.post.title_str.clear();
  st.post.name_str.clear();
  st.post.mail_str.clear();
  st.post.body_ptr = kNone;
  st.post.comment_ptr = kNone;
  st.post.pre_flag = true;

  size_t cursor = read_title(st);
  if (cursor != kNone) cursor = read_name(st, cursor);
  if (cursor != kNone) {
    find_cut_points(st, cursor);
    read_date(st, cursor, &month, temp_str);
  }
  size_t mail = st.post.post_buf.find("mailto:");
  if (mail != kNone) copy_until(st.post.post_buf, mail + 7, '"', st.post.mail_str);
  if (st.post.post_buf.find("pre") == kNone && st.post.post_buf.find("PRE") == kNone)
    st.post.pre_flag = false;

  if (names_file(st, month, temp_str)) {
    if (temp_str.size() > 7) temp_str.resize(7);
    st.post.base_name.assign(1, month);
    st.post.base_name += temp_str;
    ++st.in.posts_named;
    result = open_post_file(st);
  } else {
    st.out.out_file.reset();
    st.out.comment_cut.hold_file.reset();
  }

  if (st.opt_flags & OPT_DEBUG) print_debug(st, month, temp_str);
  return result;
}

}  // namespace vantelle
