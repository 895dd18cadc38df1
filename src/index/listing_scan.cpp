#include "index/listing_scan.h"

#include <algorithm>
#include <map>
#include <memory>
#include <set>

#include "index/digest.h"
#include "index/listing_line.h"
#include "index/page_html.h"
#include "index/thread_subject.h"
#include "io/flat_table.h"
#include "messages/messages.h"
#include "platform/text_codec.h"

namespace vantelle {

namespace {

// A row seen before: the digest of its path, writer and title.
struct SeenRow {
  Digest key;
  bool empty() const { return key == Digest(); }
  uint64_t hash() const { return key.low; }
  bool same_key(const SeenRow& other) const { return key == other.key; }
};

// A thread: 96 bits of its subject's digest, and its number.
struct ThreadEntry {
  uint64_t lo = 0;
  uint32_t hi = 0;
  uint32_t id = 0;
  bool empty() const { return lo == 0 && hi == 0; }
  uint64_t hash() const { return lo; }
  bool same_key(const ThreadEntry& other) const { return lo == other.lo && hi == other.hi; }
};

// Reads the listing's lines one by one into a ListingScan.
class ListingScanner {
 public:
  ListingScanner(Host& host, const MadeByRun& made, ListingScan& scan)
      : host_(host),
        made_(made),
        scan_(scan),
        from_utf8_(open_text_converter(TextEncoding::kUtf8, TextEncoding::kCp932)) {}

  void add(std::string_view line);

 private:
  bool seen_before(std::string_view path, const ListingLine& read);
  std::string dir_on_disk(std::string_view dir, bool utf8);
  bool file_exists(const std::string& dir, std::string_view file);
  uint32_t writer_dir(std::string_view listed, std::string disk, const ListingLine& read);
  uint32_t thread_of(std::string_view title);
  void count_writer(std::string_view name);

  Host& host_;
  const MadeByRun& made_;
  ListingScan& scan_;
  ListingText text_;
  std::unique_ptr<TextConverter> from_utf8_;  // null where the host has none
  FlatTable<SeenRow> seen_;
  FlatTable<ThreadEntry> threads_;
  FlatTable<HashEntry> writers_;
  // The files of each directory looked at: one look at a directory costs
  // far less than a look at each of its files.
  FlatTable<HashEntry> files_;
  std::set<std::string, std::less<>> looked_at_;
  std::map<std::string, uint32_t, std::less<>> dir_index_;  // by the directory's HTML text
  std::string key_;
};

void ListingScanner::add(std::string_view line) {
  bool utf8 = is_utf8_listing(line);
  ListingLine read = read_listing_line(line, text_, utf8);
  ListedPath parts;
  if (!read.parsed || !split_listed_path(read.path, host_, &parts)) {
    bool shown = !read.parsed || !seen_before(read.path, read);
    RowKind kind = shown ? RowKind::kText : RowKind::kHidden;
    scan_.lines.emplace_back(kind, utf8, false, 0, 0, line.size());
    return;
  }
  std::string dir = parts.dir.empty() ? "" : dir_on_disk(parts.dir, utf8);
  std::string path = dir.empty() ? std::string(parts.file) : dir + '/' + std::string(parts.file);
  if (seen_before(path, read)) {
    scan_.lines.emplace_back(RowKind::kHidden, utf8, false, 0, 0, line.size());
    return;
  }
  bool missing = !file_exists(dir, parts.file);
  uint32_t dir_number = 0;
  if (!dir.empty()) {
    dir_number = writer_dir(parts.dir, std::move(dir), read);
    WriterDir& writer = scan_.dirs[dir_number - 1];
    ++writer.posts;
    writer.present |= !missing;
  }
  ++scan_.posts;
  count_writer(read.name);
  scan_.lines.emplace_back(RowKind::kPost, utf8, missing, dir_number, thread_of(read.title),
                           line.size());
}

bool ListingScanner::seen_before(std::string_view path, const ListingLine& read) {
  key_.clear();
  append_field(key_, path);
  append_field(key_, read.name);
  append_field(key_, read.title);
  SeenRow row{digest_of(key_)};
  if (row.empty()) row.key.low = 1;
  bool added = false;
  seen_.find_or_add(row, &added);
  return !added;
}

// Listing lines show a writer directory in their own text (Shift-JIS, or
// UTF-8 under -u); the file system has it under the name the host gives
// the Shift-JIS code.
std::string ListingScanner::dir_on_disk(std::string_view dir, bool utf8) {
  std::string cp932;
  if (utf8 && from_utf8_) {
    from_utf8_->convert(dir, cp932);
  } else {
    cp932 = dir;
  }
  return host_.file_name_of(cp932);
}

HashEntry file_entry(std::string_view dir, std::string_view file) {
  std::string key;
  append_field(key, dir);
  append_field(key, file);
  return HashEntry::of(digest_of(key).low);
}

bool ListingScanner::file_exists(const std::string& dir, std::string_view file) {
  // The files of this run are there; only the others need the disk.
  if (made_ &&
      made_(dir.empty() ? std::string(file) : dir + host_.path_separator() + std::string(file))) {
    return true;
  }
  if (looked_at_.insert(dir).second) {
    bool added = false;
    for (const std::string& name : host_.directory_names(dir)) {
      files_.find_or_add(file_entry(dir, name), &added);
    }
  }
  return files_.contains(file_entry(dir, file));
}

// One page for each directory name, whichever encoding its lines are in;
// the writer's name is that of its first row.
uint32_t ListingScanner::writer_dir(std::string_view listed, std::string disk,
                                    const ListingLine& read) {
  std::string code;
  append_escaped(code, text_.utf8(listed, read.utf8));
  auto it = dir_index_.find(code);
  if (it != dir_index_.end()) return it->second;
  std::string name;
  append_escaped(name, read.name);
  scan_.dirs.push_back({std::move(disk), writer_heading(name, code), 0, false});
  auto number = static_cast<uint32_t>(scan_.dirs.size());
  dir_index_.emplace(std::move(code), number);
  return number;
}

uint32_t ListingScanner::thread_of(std::string_view title) {
  Digest d = digest_of(thread_subject(title));
  ThreadEntry entry{d.low, static_cast<uint32_t>(d.high), static_cast<uint32_t>(threads_.size())};
  if (entry.empty()) entry.lo = 1;
  bool added = false;
  uint32_t id = threads_.find_or_add(entry, &added).id;
  scan_.threads = threads_.size();
  return id;
}

void ListingScanner::count_writer(std::string_view name) {
  bool added = false;
  writers_.find_or_add(HashEntry::of(digest_of(name).low), &added);
  scan_.writers = writers_.size();
}

}  // namespace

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

bool scan_listing(Host& host, LineReader& reader, const MadeByRun& made, ListingScan* scan,
                  std::string* error) {
  ListingScanner scanner(host, made, *scan);
  while (!reader.eof()) {
    // Looked at now and then: the reads stop at an interrupt too.
    if ((scan->lines.size() & 0xFFF) == 0 && host.interrupt_signal()) return false;
    std::string_view line = reader.next_line();
    if (scan->lines.size() == UINT32_MAX) {
      *error = kTooManyLines;
      return false;
    }
    if (line.empty()) {
      scan->lines.emplace_back();
    } else {
      scanner.add(line);
    }
  }
  if (host.interrupt_signal()) return false;
  if (reader.failed()) *error = reader.error();
  return !reader.failed();
}

}  // namespace vantelle
