/*
 * Builds an index page as a string of fixed HTML pieces with the variable text put between them. A
 * page is page_head(), then rows, then page_end() of the same kind; on a thread page each group of
 * rows stands between append_thread_start() and thread_end(). The functions share no state: they
 * append to the caller's string or return a new one, so the order of calls alone keeps the tags
 * balanced. Titles, names and subjects are escaped here on their way in, while headings, link
 * targets and dates go in as they are given.
 */
#include "index/page_html.h"

#include <algorithm>

#include "text/ascii.h"

namespace vantelle {

namespace {

// The generator line follows this fixed text directly, ahead of the title, so a long writer name
// cannot push it out of the 4096 bytes that page_is_replaceable() reads.
constexpr std::string_view kPageTop =
    "<!DOCTYPE html>\r\n<html lang=\"ja\">\r\n<head>\r\n<meta charset=\"UTF-8\">\r\n";
constexpr std::string_view kViewport =
    "\r\n<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\r\n<title>";
// The small style only makes the table easier to read where it is applied.
constexpr std::string_view kPageStyle =
    "</title>\r\n<style>\r\n"
    "body{font-family:sans-serif;margin:1em auto;max-width:60em;padding:0 .5em;line-height:1.5}\r\n"
    "table{border-collapse:collapse;width:100%}\r\n"
    "th,td{text-align:left;vertical-align:top;padding:.25em .5em;border-bottom:1px solid #ddd}\r\n"
    "td:first-child{white-space:nowrap}\r\n"
    "@media (max-width:40em){td:first-child{white-space:normal}}\r\n"
    ".missing{color:#888}\r\n"
    "tr.thread th{background:#eef;padding-top:.75em}\r\n"
    "</style>\r\n</head>\r\n<body>\r\n";
// Leaves the table open: kIndexEnd closes the one body that page_head() opens, while kThreadEnd
// closes only the table, as each thread closes its own body.
constexpr std::string_view kColumns =
    "<table>\r\n<thead><tr><th>日時</th><th>題名</th><th>投稿者</th></tr></thead>\r\n";
constexpr std::string_view kIndexEnd = "</tbody>\r\n</table>\r\n</body>\r\n</html>\r\n";
constexpr std::string_view kThreadEnd = "</table>\r\n</body>\r\n</html>\r\n";
constexpr std::string_view kIndexTitle = "目次";
constexpr std::string_view kThreadTitle = "スレッド別の目次";
constexpr std::string_view kIndexNav = "<p>日付順 | <a href=\"THREAD.HTM\">スレッド別</a></p>\r\n";
constexpr std::string_view kThreadNav = "<p><a href=\"INDEX.HTM\">日付順</a> | スレッド別</p>\r\n";
constexpr std::string_view kIndexBack = "<p><a href=\"../INDEX.HTM\">全体の目次</a></p>\r\n";
constexpr std::string_view kThreadBack =
    "<p><a href=\"../THREAD.HTM\">全体のスレッド別の目次</a></p>\r\n";
// Needs no blank after the colon, because append_writer_link() begins each entry with one.
constexpr std::string_view kWriterLinks = "<p>作者別の目次:";
constexpr std::string_view kMissing = " <span class=\"missing\">(ファイルなし)</span>";
constexpr std::string_view kNoSubject = "(題名なし)";

bool is_hex(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// The length of the character reference that starts `text` ("&lt;",
// "&#39;", "&#x263A;"), or 0 when the '&' there begins none.
size_t entity_length(std::string_view text) {
  // Starts after the '&', which the caller has already seen. For "&lt;" the index stops at 3, on
  // the ';', and the result is 4; "&#x;" has no digits and gives 0. Names are not looked up, so
  // "&foo;" counts as a reference too.
  size_t i = 1;
  if (i < text.size() && text[i] == '#') {
    ++i;
    bool hex = i < text.size() && (text[i] == 'x' || text[i] == 'X');
    if (hex) ++i;
    size_t digits = i;
    while (i < text.size() && (hex ? is_hex(text[i]) : text[i] >= '0' && text[i] <= '9')) ++i;
    if (i == digits) return 0;
  } else {
    size_t name = i;
    while (i < text.size() && is_ascii_alnum(text[i])) ++i;
    if (i == name) return 0;
  }
  return i < text.size() && text[i] == ';' ? i + 1 : 0;
}

void append_count(std::string& out, std::string_view before, size_t n, std::string_view after) {
  out.append(before).append(std::to_string(n)).append(after);
}

}  // namespace

// A single quote passes unescaped, so the result fits text or a double-quoted attribute, not a
// single-quoted one. "A&B &lt;" becomes "A&amp;B &lt;".
void append_escaped(std::string& out, std::string_view text) {
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '<') {
      out += "&lt;";
    } else if (c == '>') {
      out += "&gt;";
    } else if (c == '"') {
      out += "&quot;";
    } else if (c == '&') {
      size_t length = entity_length(text.substr(i));
      if (length == 0) {
        out += "&amp;";
      } else {
        out.append(text.substr(i, length));
        // One less than the length, since the loop's own step passes the last character.
        i += length - 1;
      }
    } else {
      out += c;
    }
  }
}

std::string date_of(std::string_view file) {
  size_t dot = file.rfind('.');
  std::string_view base = file.substr(0, dot);
  // The month code and two digits of the day are the least a name must have.
  if (base.size() < 3) return {};
  for (char c : base.substr(1)) {
    if (c < '0' || c > '9') return {};
  }
  char code = base[0];
  std::string date;
  if (code >= '0' && code <= '9') {
    date += code;
  } else if (code >= 'A' && code <= 'J') {
    // 'A' stands for 10, so 'C' gives '1' and then '2'.
    date += '1';
    date += static_cast<char>('0' + (code - 'A'));
  } else {
    return {};
  }
  date += "月";
  // Drops the leading zero of the day: "05" shows as 5.
  if (base[1] != '0') date += base[1];
  date += base[2];
  date += "日";
  // A shorter name gives as much of the time as it holds: "C24153" yields the hour 15 and no
  // minutes, and digits after the eighth character are ignored.
  if (base.size() >= 5) date.append(" ").append(base.substr(3, 2));
  if (base.size() >= 7) date.append(":").append(base.substr(5, 2));
  if (base.size() >= 8) date.append(":").append(1, base[7]).append("x");
  return date;
}

void append_href(std::string& out, std::string_view path, const Host& host) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  bool ascii = std::all_of(path.begin(), path.end(),
                           [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  // Declared outside the test below because `path` becomes a view into it and must stay valid
  // through the loop.
  std::string url_name = ascii ? std::string() : host.url_name_of(std::string(path));
  if (!ascii) path = url_name;
  for (char c : path) {
    if (host.is_separator(c)) {
      out += '/';
    } else if (is_ascii_alnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
      out += c;
    } else {
      // Unsigned, so that the shift gives 0 to 15 for bytes from 0x80 up as well: 0xE3 becomes
      // "%E3". A '%' is encoded like other bytes, so a path that is already encoded must not be
      // passed in.
      auto byte = static_cast<unsigned char>(c);
      out += '%';
      out += kHex[byte >> 4];
      out += kHex[byte & 0xF];
    }
  }
}

// The writer's heading and the links are inserted without escaping, which is why PageHead wants
// them as HTML. An empty `writer` selects the top page, whose title is the kind's own and which
// has no link back up.
std::string page_head(const PageHead& head) {
  bool top = head.writer.empty();
  bool index = head.kind == PageKind::kIndex;
  std::string_view kind_title = index ? kIndexTitle : kThreadTitle;
  std::string html;
  html.append(kPageTop).append(kGeneratorLine).append(kViewport);
  if (!top) html.append(head.writer).append(" - ");
  html.append(kind_title).append(kPageStyle);
  if (!top) html.append(index ? kIndexBack : kThreadBack);
  html.append("<h1>").append(top ? kind_title : std::string_view(head.writer)).append("</h1>\r\n");
  append_count(html, "<p>投稿 ", head.posts, " 件");
  if (!index) {
    append_count(html, "、スレッド ", head.threads, " 件");
  } else if (top) {
    append_count(html, "、投稿者 ", head.writers, " 人");
  }
  html.append("</p>\r\n").append(index ? kIndexNav : kThreadNav);
  if (!head.writer_links.empty()) {
    html.append(kWriterLinks).append(head.writer_links).append("</p>\r\n");
  }
  html.append(kColumns);
  // Thread pages get no body here, since append_thread_start() opens one for each thread.
  if (index) html.append("<tbody>\r\n");
  return html;
}

std::string_view page_end(PageKind kind) {
  return kind == PageKind::kIndex ? kIndexEnd : kThreadEnd;
}

// Nothing is escaped here: for a heading that goes into a page, both parts must be HTML already.
std::string writer_heading(std::string_view name, std::string_view code) {
  std::string heading;
  if (name.empty() || name == code) {
    heading.append(code);
  } else {
    heading.append(name).append(" (").append(code).append(")");
  }
  return heading;
}

void append_writer_link(std::string& out, std::string_view dir, std::string_view heading,
                        size_t posts, const Host& host) {
  out += ' ';
  if (dir.empty()) {
    out.append(heading);
  } else {
    out += "<a href=\"";
    append_href(out, dir, host);
    out.append("/INDEX.HTM\">").append(heading).append("</a>");
  }
  append_count(out, " (", posts, ")");
}

// `href` goes into the attribute unchanged, so it must come encoded, as append_href() leaves it;
// `title` and `name` are escaped here and must not be escaped before.
void append_post_row(std::string& out, std::string_view date, std::string_view href,
                     std::string_view title, std::string_view name) {
  bool missing = href.empty();
  out += missing ? "<tr class=\"missing\"><td>" : "<tr><td>";
  out += date;
  out += "</td><td>";
  if (!missing) out.append("<a href=\"").append(href).append("\">");
  append_escaped(out, title);
  out += missing ? kMissing : "</a>";
  out += "</td><td>";
  append_escaped(out, name);
  out += "</td></tr>\r\n";
}

// The empty date cell and the span of two fill the three columns of the table.
void append_text_row(std::string& out, std::string_view text) {
  out += "<tr><td></td><td colspan=\"2\">";
  append_escaped(out, text);
  out += "</td></tr>\r\n";
}

// Opens a body that thread_end() must close before the next thread or the page's end.
void append_thread_start(std::string& out, std::string_view subject, size_t posts) {
  out += "<tbody>\r\n<tr class=\"thread\"><th colspan=\"3\">";
  if (subject.empty()) {
    out += kNoSubject;
  } else {
    append_escaped(out, subject);
  }
  append_count(out, " (", posts, ")</th></tr>\r\n");
}

std::string_view thread_end() {
  return "</tbody>\r\n";
}

}  // namespace vantelle
