// The HTML of the index pages: the head of each kind of page, its rows and
// its end, and the text and links they show. The pages are UTF-8 and need
// nothing from outside: no script, no style sheet, no image.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/host.h"

namespace vantelle {

// The line that marks a page as written by this tool: an INDEX.HTM or
// THREAD.HTM without it is a page of someone else's, never replaced.
inline constexpr std::string_view kGeneratorLine = "<meta name=\"generator\" content=\"vantelle\">";

// Appends `text` to `out` as HTML text: '<', '>', '"' and a '&' that begins
// no character reference are escaped; references ("&lt;", "&#39;") stay as
// written, so that what the board showed as text stays text.
void append_escaped(std::string& out, std::string_view text);

// The date that a post file's name holds, as the page shows it: month code,
// day, hour, minute and the tens of the seconds ("C2415304.TXT" gives
// "12月24日 15:30:4x"). Empty when the name is not of that form.
std::string date_of(std::string_view file);

// Appends a link target: the path's bytes as the browser must ask for
// them, percent-encoded, the host's separators as '/'.
void append_href(std::string& out, std::string_view path, const Host& host);

// INDEX.HTM lists rows in listing order; THREAD.HTM the same rows grouped
// by thread.
enum class PageKind { kIndex, kThread };

// What a page's head shows.
struct PageHead {
  PageKind kind = PageKind::kIndex;
  std::string writer;  // a writer page's heading, HTML; empty for the top pages
  size_t posts = 0;
  size_t writers = 0;        // the top INDEX.HTM: the writers of its posts
  size_t threads = 0;        // THREAD.HTM
  std::string writer_links;  // the top INDEX.HTM: its links to the writer pages, HTML
};

std::string page_head(const PageHead& head);
std::string_view page_end(PageKind kind);

// A writer page's heading: the writer's name and the directory's
// (`code`), or the directory's alone when the name is empty or the same.
std::string writer_heading(std::string_view name, std::string_view code);
// Appends one entry of the top page's links to the writer pages: to the
// page of directory `dir` (as the file system names it), or the heading
// alone when `dir` is empty (a page that was not written).
void append_writer_link(std::string& out, std::string_view dir, std::string_view heading,
                        size_t posts, const Host& host);

// Appends a post's row: its date, its title linking to `href` (HTML), or
// marked as missing when `href` is empty, and its writer. `title` and
// `name` are UTF-8 text.
void append_post_row(std::string& out, std::string_view date, std::string_view href,
                     std::string_view title, std::string_view name);
// Appends the row of a line that is no listing line: its UTF-8 text.
void append_text_row(std::string& out, std::string_view text);
// A thread of THREAD.HTM: its head row (`subject` is UTF-8 text), its
// post rows, its end.
void append_thread_start(std::string& out, std::string_view subject, size_t posts);
std::string_view thread_end();

}  // namespace vantelle
