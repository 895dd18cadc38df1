#include "writers/writer_list.h"

#include <new>

#include "encoding/decoding_file.h"
#include "encoding/encoding_detect.h"
#include "io/line_reader.h"
#include "messages/messages.h"
#include "text/ascii.h"
#include "text/cp932.h"
#include "writers/normalize.h"

namespace vantelle {

namespace {

// The list's fields are cut to these sizes before they are normalised.
constexpr size_t kCodeBytes = 8;
constexpr size_t kNameBytes = 32;

void normalize(std::string& text) {
  squeeze_blanks(text);
  to_half_width(text);
}

// The field `text` cut at its first NUL, then to `limit` bytes.
std::string field(std::string_view text, size_t limit) {
  text = text.substr(0, text.find('\0'));
  return std::string(text.substr(0, limit));
}

// True when a directory of this name would not lie below the current
// directory: "." and ".." and anything with a separator in it. The trail
// byte of a double-byte character (0x5C in 表) is no separator. So is a
// name whose end the file system drops (Windows: "mori." is "mori"), which
// would share another code's directory. No trail byte is a '.' or a blank.
bool leaves_current_directory(const Host& host, std::string_view code) {
  if (code == "." || code == "..") return true;
  if (!code.empty() && host.drops_at_name_end(code.back())) return true;
  for (size_t i = 0; i < code.size(); ++i) {
    if (is_sjis_lead(static_cast<unsigned char>(code[i]))) {
      ++i;
    } else if (host.is_separator(code[i])) {
      return true;
    }
  }
  return false;
}

// Adds the row that `line` ("code:name") stands for, when it has both.
void add_row(WriterList& list, std::string_view line, Host& host, const std::string& list_name) {
  size_t colon = line.find(':');
  if (colon == std::string_view::npos) return;
  WriterEntry row{field(line.substr(0, colon), kCodeBytes),
                  field(line.substr(colon + 1), kNameBytes)};
  normalize(row.writer_code);
  normalize(row.writer_name);
  if (row.writer_code.empty() || row.writer_name.empty()) return;
  if (leaves_current_directory(host, row.writer_code)) {
    host.error_write({kProgramName, ": ", host_name(list_name), ": ", kRefusedCodeOpen,
                      log_text(row.writer_code), kRefusedCodeClose});
    return;
  }
  list.push_back(std::move(row));
}

// Opens the list: WRITER.LST, or on a host whose names tell case apart the
// one file whose name is that with the case of its letters ignored
// ("writer.lst", as the usage text spells it).
std::unique_ptr<ReadFile> open_writer_list(Host& host, std::string* name, TextEncoding* encoding) {
  *name = "WRITER.LST";
  std::unique_ptr<ReadFile> file = open_decoding(host, *name, encoding);
  if (file) return file;
  std::string other = host.find_name_any_case(*name);
  if (other.empty() || other == *name) return nullptr;
  *name = other;
  return open_decoding(host, other, encoding);
}

constexpr uint64_t kHashStart = 0xcbf29ce484222325ULL;  // FNV-1a

}  // namespace

WriterList::WriterList(std::initializer_list<WriterEntry> rows) {
  for (const WriterEntry& row : rows) push_back(row);
}

// The hash of a name is taken over its folded bytes, so that a prefix of a
// post's name is hashed one byte at a time as it grows.
uint64_t WriterList::hash_step(uint64_t h, char c) {
  return (h ^ static_cast<unsigned char>(ascii_fold(c))) * 0x100000001b3ULL;
}

uint64_t WriterList::hash_of(std::string_view name) {
  uint64_t h = kHashStart;
  for (char c : name) h = hash_step(h, c);
  return h;
}

void WriterList::push_back(WriterEntry row) {
  size_t index = rows_.size();
  rows_.push_back(std::move(row));
  // Past four billion rows: never the first match.
  if (index >= SlotTable<32>::kIndexLimit) return;
  const std::string& name = rows_.back().writer_name;
  auto same_name = [&](size_t i) { return fold_equal(rows_[i].writer_name, name); };
  auto name_hash = [&](size_t i) { return hash_of(rows_[i].writer_name); };
  // An earlier row with this name wins.
  if (!first_rows_.insert(hash_of(name), same_name, name_hash, [index] { return index; })) return;
  if (name_lengths_.size() <= name.size()) name_lengths_.resize(name.size() + 1);
  name_lengths_[name.size()] = true;
}

size_t WriterList::find(std::string_view name, uint64_t h) const {
  return first_rows_.find(h, [&](size_t i) { return fold_equal(rows_[i].writer_name, name); });
}

const WriterEntry* WriterList::first_prefix_of(std::string_view name) const {
  // Every prefix of `name` as long as some row's name is looked up; the
  // earliest row among those found wins.
  if (name_lengths_.empty()) return nullptr;
  size_t first = SIZE_MAX;
  size_t longest = std::min(name.size(), name_lengths_.size() - 1);
  uint64_t h = kHashStart;
  for (size_t n = 0;; ++n) {
    if (name_lengths_[n]) first = std::min(first, find(name.substr(0, n), h));
    if (n == longest) break;
    h = hash_step(h, name[n]);
  }
  return first == SIZE_MAX ? nullptr : &rows_[first];
}

WriterList load_writer_list(Host& host, bool* found) {
  WriterList list;
  TextEncoding encoding;
  std::string name;
  std::unique_ptr<ReadFile> file = open_writer_list(host, &name, &encoding);
  if (found) *found = file != nullptr;
  if (!file) return list;
  LineReader reader(*file, /*split_br=*/false);
  std::string line;
  EucJpSurvey euc;
  // A list that cannot be read, or not held in memory, keeps the rows read
  // before the failure.
  try {
    while (!reader.eof()) {
      reader.read_line(line);
      if (reader.failed()) break;
      add_row(list, line, host, name);
      EucJpSurvey seen = survey_euc_jp(line, true);
      euc.pairs += seen.pairs;
      euc.broken += seen.broken;
    }
  } catch (const std::bad_alloc&) {
  }
  list.set_source(name, encoding == TextEncoding::kCp932 && euc.pairs > 0 && euc.broken == 0);
  return list;
}

std::string select_writer_dir(const WriterList& writer_list, std::string_view name, bool debug,
                              Host& host, std::string* full_reason) {
  std::string key(name);
  normalize(key);
  const WriterEntry* row = writer_list.first_prefix_of(key);
  if (!row) return {};
  writer_list.note_match();
  std::string dir = row->writer_code;
  if (debug) {
    host.print({kDebugHitWriter, log_text(row->writer_name), kDebugHitCode, log_text(dir), "]\n"});
  }
  std::string on_disk = host.file_name_of(dir);
  if (!host.directory_exists(on_disk)) {
    // A failure shows later, when the post file cannot be created in it;
    // the open then has another reason than a file system that is full.
    if (!host.make_directory(on_disk) && full_reason &&
        host.last_error_kind() == FailureKind::kFull) {
      *full_reason = host.last_error();
    }
    if (debug) host.print({kDebugMkdir, log_text(dir), "]\n"});
  }
  return dir + host.path_separator();
}

void dump_writer_list(const WriterList& writer_list, Host& host) {
  host.print({kDebugListCount, std::to_string(writer_list.size()), "\n\n", kDebugListHead});
  for (const WriterEntry& row : writer_list) {
    host.print({kDebugListRow, log_text(row.writer_code), "][", log_text(row.writer_name), "]\n"});
  }
  host.print({"\n"});
}

}  // namespace vantelle
