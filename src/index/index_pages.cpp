#include "index/index_pages.h"

#include <memory>

#include "index/listing_line.h"
#include "index/listing_windows.h"
#include "index/page_html.h"
#include "index/page_rows.h"
#include "index/thread_subject.h"
#include "io/line_reader.h"

namespace vantelle {

namespace {

// One page to write: its directory, its kind and its rows.
struct PageJob {
  uint32_t dir;  // 0 for the current directory, else 1 + the writer directory's index
  PageKind kind;
  PageRows rows;
  std::unique_ptr<PageFile> file;
  bool written = false;  // whole in its temporary file
};

// Writes the pages of one reading of the listing: decides which pages
// there are, writes each to its temporary file from windows of the
// listing, and renames them all once all are whole.
class IndexWriter {
 public:
  IndexWriter(Host& host, const ListingScan& scan, size_t window_bytes,
              std::vector<IndexFailure>& failures)
      : host_(host), scan_(scan), window_bytes_(window_bytes), failures_(failures) {}

  bool write();

 private:
  bool replaceable(uint32_t dir);
  void plan();
  bool write_page(PageJob& job, ListingWindows& windows);
  void append_rows(std::string& html, const PageJob& job, size_t row, std::string_view line);
  void append_post(std::string& html, const PageJob& job, const ListingLine& read,
                   const LineInfo& info);
  PageHead head_of(const PageJob& job) const;
  std::string dir_path(uint32_t dir) const { return dir == 0 ? "" : scan_.dirs[dir - 1].dir; }
  void discard_all();

  Host& host_;
  const ListingScan& scan_;
  size_t window_bytes_;
  std::vector<IndexFailure>& failures_;
  ListingText text_;
  std::vector<PageJob> jobs_;
  std::vector<bool> index_written_;  // by directory: its INDEX.HTM was written
};

// A directory's two pages go together: when either is someone else's,
// the directory gets neither.
bool IndexWriter::replaceable(uint32_t dir) {
  bool ok = true;
  for (const char* name : {kIndexPage, kThreadPage}) {
    PageFile page(host_, dir_path(dir), name);
    IndexFailure failure;
    if (!page_is_replaceable(host_, page.path(), &failure)) {
      failures_.push_back(failure);
      ok = false;
    }
  }
  return ok;
}

// The pages to write: those of each writer directory that holds a listed
// file, then the top ones, which link to the writer pages written.
void IndexWriter::plan() {
  std::vector<PageRows> index = index_rows(scan_);
  ThreadOrder threads(scan_);
  auto add = [&](uint32_t dir) {
    PageRows thread = threads.of(index[dir]);
    jobs_.push_back({dir, PageKind::kIndex, std::move(index[dir]), nullptr});
    jobs_.push_back({dir, PageKind::kThread, std::move(thread), nullptr});
  };
  for (uint32_t dir = 1; dir <= scan_.dirs.size(); ++dir) {
    if (scan_.dirs[dir - 1].present && replaceable(dir)) add(dir);
  }
  if (replaceable(0)) add(0);
  index_written_.assign(scan_.dirs.size() + 1, false);
}

bool IndexWriter::write() {
  plan();
  std::vector<const PageRows*> pages;
  for (const PageJob& job : jobs_) pages.push_back(&job.rows);
  ListingWindows windows(host_, scan_, std::move(pages), window_bytes_);
  for (PageJob& job : jobs_) {
    if (write_page(job, windows)) continue;
    // Half an index is none: every page keeps its old version.
    if (!host_.interrupt_signal()) failures_.push_back({kListingName, windows.error()});
    discard_all();
    return false;
  }
  if (host_.interrupt_signal()) {
    discard_all();
    return false;
  }
  for (PageJob& job : jobs_) {
    if (job.written && !job.file->commit()) failures_.push_back(job.file->failure());
  }
  return failures_.empty();
}

void IndexWriter::discard_all() {
  for (PageJob& job : jobs_) {
    if (job.file) job.file->discard();
  }
}

// Writes the page to its temporary file. False when the rows could not be
// read or the run was interrupted; a page whose file fails is noted and
// passed over.
bool IndexWriter::write_page(PageJob& job, ListingWindows& windows) {
  if (host_.interrupt_signal()) return false;
  job.file = std::make_unique<PageFile>(host_, dir_path(job.dir),
                                        job.kind == PageKind::kIndex ? kIndexPage : kThreadPage);
  bool ok = job.file->open();
  if (ok) {
    job.file->out().write(page_head(head_of(job)));
  } else {
    failures_.push_back(job.file->failure());
  }
  std::string html;
  for (size_t row = 0; row < job.rows.lines.size(); ++row) {
    std::string_view line;
    if (host_.interrupt_signal() || !windows.next(&line)) return false;
    if (!ok) continue;
    html.clear();
    append_rows(html, job, row, line);
    job.file->out().write(html);
  }
  if (!ok) return true;
  if (job.kind == PageKind::kThread && !job.rows.lines.empty()) job.file->out().write(thread_end());
  job.file->out().write(page_end(job.kind));
  job.written = job.file->close();
  if (!job.written) failures_.push_back(job.file->failure());
  if (job.kind == PageKind::kIndex) index_written_[job.dir] = job.written;
  return true;
}

// The row of `line`, the `row`-th of the page; on THREAD.HTM, a post that
// begins a thread comes after the thread's head.
void IndexWriter::append_rows(std::string& html, const PageJob& job, size_t row,
                              std::string_view line) {
  const std::vector<uint32_t>& lines = job.rows.lines;
  const LineInfo& info = scan_.lines[lines[row]];
  if (info.kind() == RowKind::kText) {
    append_text_row(html, text_.utf8(line, info.utf8()));
    return;
  }
  ListingLine read = read_listing_line(line, text_, info.utf8());
  bool starts = row == 0 || scan_.lines[lines[row - 1]].thread() != info.thread();
  if (job.kind == PageKind::kThread && starts) {
    if (row > 0) html += thread_end();
    size_t posts = 1;
    while (row + posts < lines.size() && scan_.lines[lines[row + posts]].thread() == info.thread())
      ++posts;
    append_thread_start(html, thread_subject(read.title), posts);
  }
  append_post(html, job, read, info);
}

void IndexWriter::append_post(std::string& html, const PageJob& job, const ListingLine& read,
                              const LineInfo& info) {
  ListedPath parts;
  split_listed_path(read.path, host_, &parts);
  std::string href;
  if (!info.missing()) {
    // The top pages reach a writer directory's file through the directory.
    bool through_dir = job.dir == 0 && info.dir() != 0;
    std::string file(parts.file);
    append_href(href, through_dir ? dir_path(info.dir()) + '/' + file : file, host_);
  }
  // An empty title would leave nothing to click: the file's name stands in.
  std::string title = read.title.empty() ? text_.utf8(read.path, read.utf8) : read.title;
  append_post_row(html, date_of(parts.file), href, title, read.name);
}

PageHead IndexWriter::head_of(const PageJob& job) const {
  PageHead head;
  head.kind = job.kind;
  head.posts = job.rows.posts;
  head.threads = job.rows.threads;
  if (job.dir != 0) {
    head.writer = scan_.dirs[job.dir - 1].heading;
  } else if (job.kind == PageKind::kIndex) {
    head.writers = scan_.writers;
    for (uint32_t dir = 1; dir <= scan_.dirs.size(); ++dir) {
      const WriterDir& writer = scan_.dirs[dir - 1];
      append_writer_link(head.writer_links, index_written_[dir] ? writer.dir : "", writer.heading,
                         writer.posts, host_);
    }
  }
  return head;
}

}  // namespace

std::string index_page_of(std::string_view post_path, const Host& host) {
  size_t dir = post_path.size();
  while (dir > 0 && !host.is_separator(post_path[dir - 1])) --dir;
  return std::string(post_path.substr(0, dir)) + kIndexPage;
}

bool listing_exists(Host& host) {
  return !host.file_identity(kListingName).empty();
}

int write_index_pages(Host& host, std::vector<IndexFailure>& failures, const MadeByRun& made,
                      size_t window_bytes) {
  ListingScan scan;
  std::unique_ptr<ReadFile> listing = host.open_read(kListingName);
  if (!listing && listing_exists(host)) {
    failures.push_back({kListingName, host.last_error()});
    return 0;
  }
  if (listing) {
    LineReader reader(*listing, /*split_br=*/false);
    std::string error;
    // Half a listing would make an index that drops posts: keep the old one.
    if (!scan_listing(host, reader, made, &scan, &error)) {
      if (!host.interrupt_signal()) failures.push_back({kListingName, error});
      return 0;
    }
  }
  listing.reset();
  IndexWriter writer(host, scan, window_bytes, failures);
  return writer.write() ? 1 : 0;
}

}  // namespace vantelle
