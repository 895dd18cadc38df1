/*
 * Keeps a whole file system in two containers: `files` maps a normalised path without a leading
 * '/' to its bytes, and `dirs` holds directory paths in the same form. Host methods turn the
 * caller's path into that form through key() or stored(), then test it against the containers and
 * the injected faults. A successful open hands back a reader or writer that holds a reference to
 * the host, so the host must outlive it. Opens, reads, writes and closes pass through
 * next_call_fails(), whose counters are shared by all files, and written bytes are limited by
 * room_for().
 */
#include "support/memory_host.h"

#include <algorithm>
#include <csignal>
#include <utility>

#include "text/ascii.h"

namespace vantelle {

namespace {

// Reads straight from the string in `files` instead of a copy, so a change made to the file during
// the run is visible. The entry must stay in the map for as long as the reader is used.
class MemoryReadFile : public ReadFile {
 public:
  MemoryReadFile(MemoryHost& host, std::string path, const std::string& data, size_t fail_after)
      : host_(host),
        path_(std::move(path)),
        data_(data),
        length_(data.size()),
        fail_after_(fail_after),
        identity_(host.identity_of(path_)) {}

  std::string error() const override { return cut_short_ ? kCutShort : "Input/output error"; }

  ReadStatus read(char* buf, size_t size, size_t* got) override {
    *got = 0;
    if (host_.next_call_fails(HostCall::kRead, path_, true)) {
      // next_call_fails() notes the path and direction but does not know the position, so each
      // reader adds the offset itself.
      host_.nth_failed_offset = pos_;
      return ReadStatus::kError;
    }
    // Tested before the end of the file, so a limit equal to the length still fails: with 10 bytes
    // and a limit of 10, the read after the tenth byte gives an error and not kEnd.
    if (pos_ >= fail_after_) return ReadStatus::kError;
    if (pos_ >= length_) return ReadStatus::kEnd;
    // Short of the length at open: the file was cut meanwhile.
    if (pos_ >= data_.size()) {
      // Changes the text that error() gives from then on, so the caller can tell a shortened file
      // from a device error.
      cut_short_ = true;
      return ReadStatus::kError;
    }
    // The checks above ensure that pos_ is below all three limits, so none of the unsigned
    // subtractions wraps and n is 0 only when size is 0.
    size_t n = std::min({size, length_ - pos_, fail_after_ - pos_, data_.size() - pos_});
    std::copy_n(data_.data() + pos_, n, buf);
    pos_ += n;
    *got = n;
    return ReadStatus::kData;
  }

  std::string identity() const override { return identity_; }

 private:
  MemoryHost& host_;
  std::string path_;
  const std::string& data_;
  size_t length_;  // the length at open: later appends are not read
  size_t fail_after_;
  // Must stay declared after path_: members are initialised in declaration order and the
  // initialiser looks the identity up by path_. The value is taken once, so it stays the same for
  // this reader even when identities are unstable.
  std::string identity_;
  size_t pos_ = 0;
  bool cut_short_ = false;
};

// A file read in place: the bytes it had at open, kept as a mapping keeps
// them, handed out in runs. Faults fail a run as they fail a read.
class InPlaceReadFile : public ReadFile {
 public:
  InPlaceReadFile(MemoryHost& host, std::string path, const std::string& data, size_t fail_after,
                  size_t run)
      : host_(host),
        path_(std::move(path)),
        data_(data),
        fail_after_(fail_after),
        run_(run),
        identity_(host.identity_of(path_)) {}

  ReadStatus read(char* buf, size_t size, size_t* got) override {
    const char* data = nullptr;
    ReadStatus status = read_in_place(size, &data, got);
    // `data` is set only for kData; for the other statuses it is still null and must not be copied
    // from.
    if (status == ReadStatus::kData) std::copy_n(data, *got, buf);
    return status;
  }
  bool in_place() const override { return true; }
  std::string error() const override { return "Input/output error"; }
  std::string identity() const override { return identity_; }
  ReadStatus read_in_place(size_t size, const char** data, size_t* got) override {
    *got = 0;
    if (host_.next_call_fails(HostCall::kRead, path_, true)) {
      host_.nth_failed_offset = pos_;
      return ReadStatus::kError;
    }
    if (pos_ >= fail_after_) return ReadStatus::kError;
    if (pos_ >= data_.size()) return ReadStatus::kEnd;
    // run_ caps the piece even when the caller asks for more: with runs of 4 and 10 bytes held, a
    // request for 100 yields 4, 4 and then 2 bytes.
    size_t n = std::min({size, run_, data_.size() - pos_, fail_after_ - pos_});
    *data = data_.data() + pos_;
    pos_ += n;
    *got = n;
    return ReadStatus::kData;
  }
  // Bytes handed back are spoilt, so that a reader that looks at them again
  // shows in what it cuts.
  void release_before(size_t offset) override {
    // released_ only moves forward, so each byte is spoilt once and a smaller offset does nothing:
    // offsets 4, 2 and 10 spoil bytes 0 to 3, none, then 4 to 9. Only this object's copy changes,
    // not the file in the host.
    for (; released_ < std::min(offset, data_.size()); ++released_) data_[released_] = '\xee';
  }

 private:
  MemoryHost& host_;
  std::string path_;
  std::string data_;  // a copy: the run may append to the file meanwhile
  size_t fail_after_;
  size_t run_;
  std::string identity_;
  size_t pos_ = 0;
  size_t released_ = 0;
};

// Standard input: a stream of the bytes it held, read to their end.
class StdinReadFile : public ReadFile {
 public:
  StdinReadFile(MemoryHost& host, std::string data, std::string identity)
      : host_(host), data_(std::move(data)), identity_(std::move(identity)) {}

  ReadStatus read(char* buf, size_t size, size_t* got) override {
    *got = 0;
    // Standard input has no path, so "-" is what nth_failed_path shows when one of its reads is
    // failed.
    if (host_.next_call_fails(HostCall::kRead, "-", true)) {
      host_.nth_failed_offset = pos_;
      return ReadStatus::kError;
    }
    if (pos_ >= data_.size()) return ReadStatus::kEnd;
    size_t n = std::min(size, data_.size() - pos_);
    std::copy_n(data_.data() + pos_, n, buf);
    pos_ += n;
    *got = n;
    return ReadStatus::kData;
  }
  std::string error() const override { return "Input/output error"; }
  std::string identity() const override { return identity_; }

 private:
  MemoryHost& host_;
  std::string data_;
  std::string identity_;
  size_t pos_ = 0;
};

// Appends directly to the entry in `files`, so each write shows in the host at once, without
// waiting for close(). A reader opened on the same entry refers to the same string.
class MemoryWriteFile : public WriteFile {
 public:
  MemoryWriteFile(MemoryHost& host, std::string path, std::string& data, size_t capacity)
      : host_(host), path_(std::move(path)), data_(data), capacity_(capacity) {}

  bool write(const char* data, size_t size) override {
    // Counted before the interrupt test so that the count includes this write: with
    // interrupt_after_writes at 3, the third write raises the signal before its bytes are stored,
    // and every later write raises it again.
    bool failed = host_.next_call_fails(HostCall::kWrite, path_, false);
    if (host_.interrupt_after_writes != 0 &&
        host_.calls(HostCall::kWrite) >= host_.interrupt_after_writes) {
      raise_interrupt(SIGINT);
    }
    if (failed) {
      error_ = "Input/output error";
      return false;
    }
    // Records the size asked for, even when the disk then takes less; a write failed by
    // next_call_fails() is not recorded.
    if (host_.record_writes) host_.write_sizes[path_].push_back(size);
    size_t room = host_.room_for(size, data_.size(), capacity_);
    // A write that does not fit still stores what does: with 8 bytes held, a capacity of 10 and 5
    // more bytes, 2 are appended and the call returns false.
    data_.append(data, room);
    if (room == size) return true;
    error_ = "No space left on device";
    // Set only when room runs out, so an injected write error does not change the kind, which
    // starts as kOther.
    kind_ = host_.full_kind;
    return false;
  }
  FailureKind error_kind() const override { return kind_; }
  std::string identity() const override { return host_.identity_of(path_); }
  bool close() override {
    // Called even when fail_close is set, so the close is counted either way. The bytes are
    // already in `files`, so a failed close loses none of them.
    bool failed = host_.next_call_fails(HostCall::kClose, path_, false);
    if (failed || host_.fail_close) error_ = "Input/output error";
    return !failed && !host_.fail_close;
  }
  std::string error() const override { return error_; }

 private:
  MemoryHost& host_;
  std::string path_;
  std::string& data_;
  size_t capacity_;
  std::string error_;
  FailureKind kind_ = FailureKind::kOther;
};

// True when a component of `path` is longer than a POSIX file system takes.
bool has_long_component(std::string_view path) {
  constexpr size_t kNameMax = 255;
  // The loop runs while start equals the size, which covers the empty part after a final '/'.
  // Without a further '/', end becomes the size and start then passes it, which ends the loop.
  for (size_t start = 0; start <= path.size();) {
    size_t end = std::min(path.find('/', start), path.size());
    if (end - start > kNameMax) return true;
    start = end + 1;
  }
  return false;
}

// Matches one path component; neither pattern nor name holds a '/'. On a
// mismatch after a '*' only the last '*' is widened, which is enough.
bool component_match(std::string_view pattern, std::string_view name) {
  size_t p = 0, n = 0;
  size_t star = std::string_view::npos, star_n = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == name[n])) {
      ++p;
      ++n;
    } else if (p < pattern.size() && pattern[p] == '*') {
      // The '*' takes nothing at first; its place and the current position in the name are kept
      // for a later retry.
      star = p++;
      star_n = n;
    } else if (star != std::string_view::npos) {
      // Lets the last '*' take one more character and retries behind it. For "*ab" on "aab", 'b'
      // fails against the second 'a', so '*' takes the first 'a' and "ab" then matches the rest.
      p = star + 1;
      n = ++star_n;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

}  // namespace

size_t MemoryHost::room_for(size_t size, size_t held, size_t capacity) {
  // The comparison keeps capacity - held from wrapping when the file already holds more than its
  // capacity.
  size_t room = std::min({size, held < capacity ? capacity - held : 0, disk_room});
  // SIZE_MAX stands for no limit and is left as it is. Otherwise the bytes granted are charged for
  // good; truncating or removing a file gives none back.
  if (disk_room != SIZE_MAX) disk_room -= room;
  return room;
}

bool MemoryHost::next_call_fails(HostCall kind, const std::string& path, bool reading) {
  // The count rises before the comparison, so the first call is number 1. It goes on rising after
  // the failure, so exactly one call of the kind is failed while the settings stay the same.
  size_t count = ++calls_[static_cast<int>(kind)];
  if (fail_nth == 0 || kind != fail_call || count != fail_nth) return false;
  nth_failed = true;
  nth_failed_path = path;
  nth_failed_reading = reading;
  return true;
}

// Rebuilds the path from its parts, skipping empty ones and ".": "./a//b/" becomes "a/b" and
// "/./a" becomes "/a". A ".." part is kept like any other name.
std::string normal_path(std::string_view path) {
  std::string out = path.starts_with('/') ? "/" : "";
  while (!path.empty()) {
    size_t slash = std::min(path.find('/'), path.size());
    std::string_view part = path.substr(0, slash);
    if (!part.empty() && part != ".") {
      if (!out.empty() && out.back() != '/') out += '/';
      out += part;
    }
    // The last part has no '/' after it, so slash + 1 would pass the end; remove_prefix() must not
    // be given more than the view holds.
    path.remove_prefix(std::min(slash + 1, path.size()));
  }
  return out;
}

std::string MemoryHost::stored(std::string_view given) const {
  std::string path = key(given);
  if (!fold_case) return path;
  std::string out;
  std::string_view rest = path;
  while (!rest.empty()) {
    size_t slash = std::min(rest.find('/'), rest.size());
    std::string part = out + (out.empty() ? "" : "/") + std::string(rest.substr(0, slash));
    auto same = [&](const std::string& key) { return fold_equal(key, part); };
    auto dir = std::find_if(dirs.begin(), dirs.end(), same);
    auto file =
        std::find_if(files.begin(), files.end(), [&](const auto& f) { return same(f.first); });
    // Each prefix takes its stored spelling before the next part is added. With directory "Logs"
    // and file "Logs/A.txt", "logs/a.TXT" first becomes "Logs", then "Logs/a.TXT" is found as
    // "Logs/A.txt". A part that reaches nothing keeps the spelling given.
    out = dir != dirs.end() ? *dir : file != files.end() ? file->first : part;
    rest.remove_prefix(std::min(slash + 1, rest.size()));
  }
  return out;
}

bool MemoryHost::parent_exists(const std::string& path) const {
  size_t slash = path.rfind('/');
  // A path without '/' lies in the root, which exists without an entry in `dirs`.
  return slash == std::string::npos || dirs.count(path.substr(0, slash)) > 0;
}

bool MemoryHost::parent_is_file(const std::string& path) const {
  size_t slash = path.rfind('/');
  return slash != std::string::npos && files.count(path.substr(0, slash)) > 0;
}

std::string MemoryHost::key(std::string_view path) const {
  std::string from_root =
      path.starts_with('/') || cwd.empty() ? std::string(path) : cwd + "/" + std::string(path);
  // With cwd "d", "./x" becomes "d/./x" and then "d/x", while "/x" ignores cwd and becomes "x".
  // The root itself comes out as "".
  std::string k = normal_path(from_root);
  if (k.starts_with('/')) k.erase(0, 1);
  return k;
}

std::unique_ptr<ReadFile> MemoryHost::open_stdin() {
  // The exchange leaves stdin_data empty, so a second open succeeds but reads kEnd at once.
  return std::make_unique<StdinReadFile>(*this, std::exchange(stdin_data, {}), stdin_identity);
}

bool MemoryHost::change_directory(const std::string& path) {
  std::string k = key(path);
  if (!k.empty() && dirs.count(k) == 0) {
    return fail(files.count(k) ? "Not a directory" : "No such file or directory");
  }
  cwd = k;
  return true;
}

std::string MemoryHost::absolute_path(const std::string& path) {
  std::string absolute = "/";
  absolute += key(path);
  return absolute;
}

std::unique_ptr<ReadFile> MemoryHost::open_read(const std::string& given) {
  std::string path = stored(given);
  auto it = files.find(path);
  if (it == files.end()) {
    fail(dirs.count(path) ? "Is a directory" : "No such file or directory");
    return nullptr;
  }
  if (fail_open.count(path)) {
    fail("Permission denied");
    return nullptr;
  }
  // Comes after the other checks, so that an open refused for another reason does not use up a
  // number and shift which call fail_nth hits.
  if (next_call_fails(HostCall::kOpen, path, true)) {
    fail("Too many open files");
    return nullptr;
  }
  // From here on this iterator hides the member function fail(), so failures have to be reported
  // above this line.
  auto fail = fail_read_after.find(path);
  size_t fail_after = fail == fail_read_after.end() ? SIZE_MAX : fail->second;
  if (in_place_run > 0) {
    return std::make_unique<InPlaceReadFile>(*this, path, it->second, fail_after, in_place_run);
  }
  return std::make_unique<MemoryReadFile>(*this, path, it->second, fail_after);
}

std::unique_ptr<WriteFile> MemoryHost::open_write(const std::string& given, OpenMode mode,
                                                  bool* exists) {
  // Noted before any check and as the caller spelled it, not in stored form.
  write_paths.insert(given);
  std::string path = stored(given);
  if (mode == OpenMode::kCreateNew && (files.count(path) || dirs.count(path))) {
    // `*exists` is written only in this case; on other outcomes it keeps the value the caller gave
    // it.
    if (exists) *exists = true;
    fail("File exists");
    return nullptr;
  }
  if (fail_open.count(path)) {
    fail("Permission denied");
    return nullptr;
  }
  if (read_only) {
    fail("Read-only file system", FailureKind::kFull);
    return nullptr;
  }
  if (dirs.count(path)) {
    fail("Is a directory");
    return nullptr;
  }
  if (!parent_exists(path)) {
    fail(parent_is_file(path) ? "Not a directory" : "No such file or directory");
    return nullptr;
  }
  if (next_call_fails(HostCall::kOpen, path, false)) {
    fail("Too many open files");
    return nullptr;
  }
  // Creates the entry if there is none, so it must follow every check: a refused open then leaves
  // no empty file behind. References into a std::map stay valid when other entries are added, so
  // the writer can keep this one.
  std::string& data = files[path];
  if (mode == OpenMode::kTruncate) data.clear();
  auto cap = write_capacity.find(path);
  // The capacity covers the whole file, so bytes kept from before an open without kTruncate count
  // towards it.
  size_t capacity = cap == write_capacity.end() ? SIZE_MAX : cap->second;
  return std::make_unique<MemoryWriteFile>(*this, path, data, capacity);
}

std::vector<std::string> MemoryHost::find_files(const std::string& pattern) {
  // A file with exactly this name wins over reading the name as a pattern. A final '/' has to be
  // excluded first, because normalising drops it and the file would be found.
  if (!pattern.ends_with('/') && files.count(stored(pattern))) return {pattern};
  // The search runs over the paths from the root; a match is spelled as
  // the pattern spells it.
  size_t slashes = std::min(pattern.find_first_not_of('/'), pattern.size());
  std::string lead = slashes == 0 && !cwd.empty() ? cwd + "/" : "";
  std::string from_root = lead + pattern.substr(slashes);
  std::vector<std::string> found;
  for (const auto& [name, data] : files) {
    std::string spelled;
    if (wildcard_match(from_root, name, &spelled)) {
      found.push_back(pattern.substr(0, slashes) + spelled.substr(lead.size()));
    }
  }
  std::sort(found.begin(), found.end());
  if (!found.empty()) return found;
  if (pattern.find_first_of("*?[") != std::string::npos) {
    // A pattern that matches nothing leaves an empty reason, which sets it apart from a plain name
    // that could not be found.
    last_error_.clear();
  } else if (has_long_component(pattern)) {
    fail("File name too long");
  } else if (dirs.count(stored(pattern))) {
    fail("Is a directory");
  } else {
    fail("No such file or directory");
  }
  return found;
}

bool MemoryHost::make_directory(const std::string& given) {
  mkdir_paths.insert(given);
  std::string path = stored(given);
  if (path.empty()) return fail("File exists");  // the current directory
  if (files.count(path) || dirs.count(path)) return fail("File exists");
  if (!parent_exists(path)) return fail("No such file or directory");
  if (read_only) return fail("Read-only file system", FailureKind::kFull);
  // A directory takes room on the disk too.
  if (disk_room == 0) return fail("No space left on device", full_kind);
  dirs.insert(path);
  return true;
}

void MemoryHost::console_write(std::string_view text) {
  if (console_failed_) return;
  // The inner min keeps the subtraction from wrapping if the console already holds more than its
  // capacity. Text that fills it exactly still succeeds; with room for 2, a text of 5 leaves its
  // first 2 bytes and marks the console failed, after which all output is dropped.
  if (text.size() > console_capacity - std::min(console_capacity, console.size())) {
    console.append(text.substr(0, console_capacity - std::min(console_capacity, console.size())));
    console_failed_ = true;
    return;
  }
  console.append(text);
}

void MemoryHost::error_write(std::initializer_list<Text> parts) {
  for (const Text& part : parts) {
    // Only log text goes through show_controls(); the other parts are added as they are.
    errors.append(part.kind == TextKind::kLog ? show_controls(part.text) : part.text);
  }
  errors += '\n';
}

std::string MemoryHost::find_name_any_case(const std::string& name) {
  std::string prefix = cwd.empty() ? "" : cwd + "/";
  for (const auto& [path, data] : files) {
    if (!path.starts_with(prefix)) continue;
    // The name is compared relative to the current directory, so a file in a subdirectory matches
    // only if `name` includes that part too. The first match in the map's order is returned, in
    // its stored spelling.
    std::string_view here = std::string_view(path).substr(prefix.size());
    if (fold_equal(here, name)) return std::string(here);
  }
  return {};
}

bool MemoryHost::directory_exists(const std::string& path) {
  // Has to come before stored(), which would turn an empty path into the current directory.
  if (path.empty()) return false;
  std::string k = stored(path);
  return k.empty() || dirs.count(k) > 0;  // "" is the root
}

std::vector<std::string> MemoryHost::directory_names(const std::string& given) {
  std::string dir = stored(given);
  std::vector<std::string> names;
  // An unknown directory gives the same empty list as one without files, and no error is set.
  if (!dir.empty() && dirs.count(dir) == 0) return names;
  std::string prefix = dir.empty() ? "" : dir + "/";
  for (const auto& [path, data] : files) {
    if (!path.starts_with(prefix)) continue;
    std::string name = path.substr(prefix.size());
    // A further '/' means the file lies deeper, so only files directly in the directory are
    // listed; subdirectories are not.
    if (name.find('/') == std::string::npos) names.push_back(name);
  }
  return names;
}

bool MemoryHost::rename_file(const std::string& from, const std::string& to) {
  std::string source = stored(from), target = stored(to);
  auto it = files.find(source);
  if (it == files.end() || !parent_exists(target)) return fail("No such file or directory");
  if (dirs.count(target)) return fail("Is a directory");
  if (fail_open.count(target)) return fail("Permission denied");
  // Under fold_case two spellings of one file give the same stored path, so a rename that changes
  // only letter case ends here and keeps the old spelling.
  if (source == target) return true;
  // The bytes are moved out before erase() destroys the entry. All checks are done by now, so a
  // refused rename changes nothing; an existing target file is replaced.
  std::string data = std::move(it->second);
  files.erase(it);
  files[target] = std::move(data);
  return true;
}

bool MemoryHost::remove_file(const std::string& path) {
  return files.erase(stored(path)) > 0 || fail("No such file or directory");
}

std::string MemoryHost::file_identity(const std::string& path) {
  std::string key = stored(path);
  // A missing file or a directory gives an empty identity and uses up no lookup number.
  return files.count(key) ? identity_of(key) : std::string();
}

std::string MemoryHost::identity_of(const std::string& path) {
  if (!unstable_identities) return path;
  // Two lookups of "a" in a fresh host give "a#1" and "a#2"; the counter is shared by all paths.
  return path + "#" + std::to_string(++lookups_);
}

bool wildcard_match(std::string_view pattern, std::string_view name, std::string* spelled) {
  // Like a directory search, the match keeps the pattern's own spelling of
  // the way to the file: its "." parts and repeated '/'.
  spelled->clear();
  if (pattern.starts_with('/') != name.starts_with('/')) return false;
  std::string_view rest = name;
  for (;;) {
    size_t p_end = std::min(pattern.find('/'), pattern.size());
    std::string_view part = pattern.substr(0, p_end);
    if (part.empty() || part == ".") {
      // Also rejects an empty pattern and one that ends in ".", since neither leaves a part to
      // match a file name.
      if (p_end == pattern.size()) return false;  // a pattern that ends in '/' names no file
      spelled->append(part).push_back('/');
      pattern.remove_prefix(p_end + 1);
      continue;
    }
    while (rest.starts_with('/')) rest.remove_prefix(1);
    size_t n_end = std::min(rest.find('/'), rest.size());
    if (!component_match(part, rest.substr(0, n_end))) return false;
    spelled->append(rest.substr(0, n_end));
    rest.remove_prefix(n_end);
    // On the pattern's last part the name must be used up as well: "*" matches "d" of "d/c", but
    // "/c" is left over, so the file does not match.
    if (p_end == pattern.size()) return rest.empty();
    if (rest.empty()) return false;
    spelled->push_back('/');
    pattern.remove_prefix(p_end + 1);
    rest.remove_prefix(1);
  }
}

}  // namespace vantelle
