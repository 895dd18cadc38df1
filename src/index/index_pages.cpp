#include "index/index_pages.h"

#include <algorithm>
#include <map>

#include "index/listing_line.h"
#include "io/line_reader.h"
#include "io/out_stream.h"

namespace vantelle {

namespace {

constexpr char kListingName[] = "LST.TXT";
constexpr char kIndexName[] = "INDEX.HTM";
constexpr char kTempName[] = "INDEX.TMP";

// The pages are UTF-8, as this source file is. They need nothing from
// outside: no script, no style sheet, no image; the small style only makes
// the table easier to read where it is applied.
constexpr std::string_view kPageTop =
    "<!DOCTYPE html>\r\n<html lang=\"ja\">\r\n<head>\r\n<meta charset=\"UTF-8\">\r\n"
    "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\r\n<title>";
constexpr std::string_view kPageStyle =
    "</title>\r\n<style>\r\n"
    "body{font-family:sans-serif;margin:1em auto;max-width:60em;padding:0 .5em;line-height:1.5}\r\n"
    "table{border-collapse:collapse;width:100%}\r\n"
    "th,td{text-align:left;vertical-align:top;padding:.25em .5em;border-bottom:1px solid #ddd}\r\n"
    "td:first-child{white-space:nowrap}\r\n"
    "@media (max-width:40em){td:first-child{white-space:normal}}\r\n"
    ".missing{color:#888}\r\n"
    "</style>\r\n</head>\r\n<body>\r\n";
constexpr std::string_view kTableHead =
    "<table>\r\n<thead><tr><th>日時</th><th>題名</th><th>投稿者</th></tr></thead>\r\n<tbody>\r\n";
constexpr std::string_view kPageEnd = "</tbody>\r\n</table>\r\n</body>\r\n</html>\r\n";
constexpr std::string_view kTopTitle = "目次";
constexpr std::string_view kWriterLinks = "<p>作者別の目次:";
constexpr std::string_view kBackLink = "<p><a href=\"../INDEX.HTM\">全体の目次</a></p>\r\n";
constexpr std::string_view kMissing = " <span class=\"missing\">(ファイルなし)</span>";

bool is_name_byte(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}
bool is_hex(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// The length of the character reference that starts `text` ("&lt;",
// "&#39;", "&#x263A;"), or 0 when the '&' there begins none.
size_t entity_length(std::string_view text) {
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
    while (i < text.size() && is_name_byte(text[i])) ++i;
    if (i == name) return 0;
  }
  return i < text.size() && text[i] == ';' ? i + 1 : 0;
}

}  // namespace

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
        i += length - 1;
      }
    } else {
      out += c;
    }
  }
}

namespace {

// A link target: the path's bytes as the browser must ask for them,
// percent-encoded, the host's separators as '/'.
void append_href(std::string& out, std::string_view path, const Host& host) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  bool ascii = std::all_of(path.begin(), path.end(),
                           [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  std::string url_name = ascii ? std::string() : host.url_name_of(std::string(path));
  if (!ascii) path = url_name;
  for (char c : path) {
    if (host.is_separator(c)) {
      out += '/';
    } else if (is_name_byte(c) || c == '-' || c == '.' || c == '_' || c == '~') {
      out += c;
    } else {
      auto byte = static_cast<unsigned char>(c);
      out += '%';
      out += kHex[byte >> 4];
      out += kHex[byte & 0xF];
    }
  }
}

// The parts of a listed path: an optional writer directory and the file.
struct ListedPath {
  std::string_view dir;
  std::string_view file;
};

// Splits a path the cut could have written: a file name, or a writer
// directory and a file name, relative to the current directory. Anything
// else (an absolute path, "..", a drive) names no file of the library.
bool split_listed_path(std::string_view path, const Host& host, ListedPath* parts) {
  size_t sep = std::string_view::npos;
  for (size_t i = 0; i < path.size(); ++i) {
    if (path[i] == ':') return false;
    if (!host.is_separator(path[i])) continue;
    if (sep != std::string_view::npos) return false;
    sep = i;
  }
  parts->dir = sep == std::string_view::npos ? std::string_view() : path.substr(0, sep);
  parts->file = sep == std::string_view::npos ? path : path.substr(sep + 1);
  auto plain = [](std::string_view part) { return !part.empty() && part != "." && part != ".."; };
  return plain(parts->file) && (sep == std::string_view::npos || plain(parts->dir));
}

}  // namespace

std::string date_of(std::string_view file) {
  size_t dot = file.rfind('.');
  std::string_view base = file.substr(0, dot);
  if (base.size() < 3) return {};
  for (char c : base.substr(1)) {
    if (c < '0' || c > '9') return {};
  }
  char code = base[0];
  std::string date;
  if (code >= '0' && code <= '9') {
    date += code;
  } else if (code >= 'A' && code <= 'J') {
    date = "1";
    date += static_cast<char>('0' + (code - 'A'));
  } else {
    return {};
  }
  date += "月";
  if (base[1] != '0') date += base[1];
  date += base[2];
  date += "日";
  if (base.size() >= 5) date.append(" ").append(base.substr(3, 2));
  if (base.size() >= 7) date.append(":").append(base.substr(5, 2));
  if (base.size() >= 8) date.append(":").append(1, base[7]).append("x");
  return date;
}

namespace {

// One page being built: its rows in listing order.
struct Page {
  std::string dir;    // the directory as the file system names it; empty for the top page
  std::string label;  // the directory's name as HTML text
  std::string rows;
  size_t count = 0;
  bool written = false;
};

class IndexBuilder {
 public:
  IndexBuilder(Host& host, const MadeByRun& made)
      : host_(host),
        made_(made),
        from_utf8_(open_text_converter(TextEncoding::kUtf8, TextEncoding::kCp932)) {}

  void add_line(std::string_view line);
  int write_pages(std::vector<IndexFailure>& failures);

 private:
  void add_row(Page& page, const ListingLine& read, std::string_view href_path,
               std::string_view date, bool missing);
  std::string dir_on_disk(std::string_view dir, bool utf8);
  Page& writer_page(const std::string& label, const std::string& dir);
  bool file_exists(const std::string& dir, std::string_view file);
  // The page up to its rows.
  std::string page_head(const Page& page) const;
  bool write_page(const Page& page, std::vector<IndexFailure>& failures);

  Host& host_;
  const MadeByRun& made_;
  ListingText text_;
  std::unique_ptr<TextConverter> from_utf8_;  // null where the host has none
  Page top_;
  std::vector<Page> writers_;
  std::map<std::string, size_t, std::less<>> writer_index_;  // by label
  // The file names of each directory looked at: one look at a directory
  // costs far less than a look at each of its files.
  // Sorted: short names lie in the vector itself, which a hash set's nodes do not.
  std::map<std::string, std::vector<std::string>, std::less<>> names_;
};

void IndexBuilder::add_line(std::string_view line) {
  ListingLine read = read_listing_line(line, text_);
  ListedPath parts;
  if (!read.parsed || !split_listed_path(read.path, host_, &parts)) {
    // A line that is not a listing line shows as it stands, without a link.
    top_.rows += "<tr><td></td><td colspan=\"2\">";
    append_escaped(top_.rows, read.parsed ? text_.utf8(line) : read.text);
    top_.rows += "</td></tr>\r\n";
    ++top_.count;
    return;
  }
  std::string dir = parts.dir.empty() ? "" : dir_on_disk(parts.dir, read.utf8);
  bool missing = !file_exists(dir, parts.file);
  std::string date = date_of(parts.file);
  if (dir.empty()) {
    add_row(top_, read, parts.file, date, missing);
    return;
  }
  add_row(top_, read, dir + '/' + std::string(parts.file), date, missing);
  std::string label;
  append_escaped(label, text_.utf8(parts.dir, read.utf8));
  add_row(writer_page(label, dir), read, parts.file, date, missing);
}

// Listing lines show a writer directory in their own text (Shift-JIS, or
// UTF-8 under -u); the file system has it under the name the host gives
// the Shift-JIS code.
std::string IndexBuilder::dir_on_disk(std::string_view dir, bool utf8) {
  std::string cp932;
  if (utf8 && from_utf8_) {
    from_utf8_->convert(dir, cp932);
  } else {
    cp932 = dir;
  }
  return host_.file_name_of(cp932);
}

void IndexBuilder::add_row(Page& page, const ListingLine& read, std::string_view href_path,
                           std::string_view date, bool missing) {
  std::string& out = page.rows;
  out += missing ? "<tr class=\"missing\"><td>" : "<tr><td>";
  out += date;
  out += "</td><td>";
  if (!missing) {
    out += "<a href=\"";
    append_href(out, href_path, host_);
    out += "\">";
  }
  // An empty title would leave nothing to click: the file's name stands in.
  append_escaped(out, read.title.empty() ? text_.utf8(read.path, read.utf8) : read.title);
  out += missing ? kMissing : "</a>";
  out += "</td><td>";
  append_escaped(out, read.name);
  out += "</td></tr>\r\n";
  ++page.count;
}

bool IndexBuilder::file_exists(const std::string& dir, std::string_view file) {
  // The files of this run are there; only the others need the disk.
  if (made_ &&
      made_(dir.empty() ? std::string(file) : dir + host_.path_separator() + std::string(file))) {
    return true;
  }
  auto it = names_.find(dir);
  if (it == names_.end()) {
    std::vector<std::string> names = host_.directory_names(dir);
    std::sort(names.begin(), names.end());
    it = names_.emplace(dir, std::move(names)).first;
  }
  return std::binary_search(it->second.begin(), it->second.end(), file, std::less<>());
}

// One page for each directory name, whichever encoding its lines are in.
Page& IndexBuilder::writer_page(const std::string& label, const std::string& dir) {
  auto it = writer_index_.find(label);
  if (it != writer_index_.end()) return writers_[it->second];
  writer_index_.emplace(label, writers_.size());
  Page& page = writers_.emplace_back();
  page.dir = dir;
  page.label = label;
  return page;
}

std::string IndexBuilder::page_head(const Page& page) const {
  std::string html;
  bool top = page.dir.empty();
  html.append(kPageTop);
  if (top) {
    html.append(kTopTitle);
  } else {
    html.append(page.label).append(" - ").append(kTopTitle);
  }
  html.append(kPageStyle);
  if (!top) html.append(kBackLink);
  html.append("<h1>").append(top ? std::string_view(kTopTitle) : page.label).append("</h1>\r\n");
  if (top && !writers_.empty()) {
    html.append(kWriterLinks);
    for (const Page& writer : writers_) {
      html.append(" ");
      if (writer.written) {
        html.append("<a href=\"");
        append_href(html, writer.dir, host_);
        html.append("/INDEX.HTM\">").append(writer.label).append("</a>");
      } else {
        html.append(writer.label);
      }
      html.append(" (").append(std::to_string(writer.count)).append(")");
    }
    html.append("</p>\r\n");
  }
  html.append(kTableHead);
  return html;
}

bool IndexBuilder::write_page(const Page& page, std::vector<IndexFailure>& failures) {
  std::string prefix = page.dir.empty() ? "" : page.dir + host_.path_separator();
  std::string temp = prefix + kTempName, index = prefix + kIndexName;
  auto file = host_.open_write(temp, OpenMode::kTruncate);
  if (!file) {
    failures.push_back({temp, host_.last_error()});
    return false;
  }
  OutStream out(std::move(file));
  out.write(page_head(page));
  out.write(page.rows);
  out.write(kPageEnd);
  if (!out.close()) {
    failures.push_back({temp, out.error()});
  } else if (host_.rename_file(temp, index)) {
    return true;
  } else {
    failures.push_back({index, host_.last_error()});
  }
  host_.remove_file(temp);
  return false;
}

int IndexBuilder::write_pages(std::vector<IndexFailure>& failures) {
  // The writer pages first: the top page links only to those written.
  for (Page& page : writers_) {
    if (host_.directory_exists(page.dir)) page.written = write_page(page, failures);
  }
  write_page(top_, failures);
  return failures.empty() ? 1 : 0;
}

}  // namespace

int write_index_pages(Host& host, std::vector<IndexFailure>& failures, const MadeByRun& made) {
  IndexBuilder builder(host, made);
  std::unique_ptr<ReadFile> listing = host.open_read(kListingName);
  if (!listing && !host.file_identity(kListingName).empty()) {
    failures.push_back({kListingName, host.last_error()});
    return 0;
  }
  if (listing) {
    LineReader reader(*listing, /*split_br=*/false);
    while (!reader.eof()) {
      std::string_view line = reader.next_line();
      if (!line.empty()) builder.add_line(line);
    }
    // Half a listing would make an index that drops posts: keep the old one.
    if (reader.failed()) {
      failures.push_back({kListingName, reader.error()});
      return 0;
    }
  }
  return builder.write_pages(failures);
}

}  // namespace vantelle
