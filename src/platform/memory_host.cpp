/*
 * Answers file opens, searches and directory creation from strings and sets held in memory. An
 * open reader or writer refers to the string in `files` itself, so a write shows there at once,
 * and the host and that entry must outlive both. The fault tables are looked up at open, and the
 * limits found go into the reader or writer.
 */
#include "platform/memory_host.h"

#include <algorithm>

namespace vantelle {

namespace {

class MemoryReadFile : public ReadFile {
 public:
  MemoryReadFile(const std::string& data, size_t fail_after)
      : data_(data), length_(data.size()), fail_after_(fail_after) {}

  ReadStatus read(char* buf, size_t size, size_t* got) override {
    *got = 0;
    // Tested before the end, so a limit equal to the length gives an error, not an end. With 10
    // bytes and a limit of 4, a read of 8 returns 4 bytes and the next one fails.
    if (pos_ >= fail_after_) return ReadStatus::kError;
    if (pos_ >= length_) return ReadStatus::kEnd;
    size_t n = std::min({size, length_ - pos_, fail_after_ - pos_});
    std::copy_n(data_.data() + pos_, n, buf);
    pos_ += n;
    *got = n;
    return ReadStatus::kData;
  }

 private:
  const std::string& data_;
  size_t length_;  // the length at open: later appends are not read
  size_t fail_after_;
  size_t pos_ = 0;
};

class MemoryWriteFile : public WriteFile {
 public:
  MemoryWriteFile(std::string& data, size_t capacity, bool fail_close)
      : data_(data), capacity_(capacity), fail_close_(fail_close) {}

  bool write(const char* data, size_t size) override {
    // The capacity counts what the file already held: with 8 bytes there and a capacity of 10,
    // writing 5 stores 2 and returns false.
    size_t room = data_.size() < capacity_ ? capacity_ - data_.size() : 0;
    data_.append(data, std::min(size, room));
    return size <= room;
  }
  bool close() override { return !fail_close_; }

 private:
  std::string& data_;
  size_t capacity_;
  bool fail_close_;
};

}  // namespace

bool MemoryHost::parent_exists(const std::string& path) const {
  size_t slash = path.rfind('/');
  // A name without a slash needs no directory; "a/b/c" needs "a/b" in `dirs`.
  return slash == std::string::npos || dirs.count(path.substr(0, slash)) > 0;
}

std::unique_ptr<ReadFile> MemoryHost::open_read(const std::string& path) {
  auto it = files.find(path);
  if (it == files.end() || fail_open.count(path)) return nullptr;
  auto fail = fail_read_after.find(path);
  size_t fail_after = fail == fail_read_after.end() ? SIZE_MAX : fail->second;
  return std::make_unique<MemoryReadFile>(it->second, fail_after);
}

std::unique_ptr<WriteFile> MemoryHost::open_write(const std::string& path, OpenMode mode) {
  if (fail_open.count(path) || dirs.count(path) || !parent_exists(path)) return nullptr;
  // Makes an empty entry when the path is new.
  std::string& data = files[path];
  if (mode == OpenMode::kTruncate) data.clear();
  auto cap = write_capacity.find(path);
  size_t capacity = cap == write_capacity.end() ? SIZE_MAX : cap->second;
  return std::make_unique<MemoryWriteFile>(data, capacity, fail_close);
}

std::vector<std::string> MemoryHost::find_files(const std::string& pattern) {
  if (files.count(pattern)) return {pattern};
  std::vector<std::string> found;
  for (const auto& [name, data] : files) {
    if (wildcard_match(pattern, name)) found.push_back(name);
  }
  return found;
}

bool MemoryHost::make_directory(const std::string& path) {
  if (files.count(path) || dirs.count(path) || !parent_exists(path)) return false;
  dirs.insert(path);
  return true;
}

bool wildcard_match(std::string_view pattern, std::string_view name) {
  if (pattern.empty()) return name.empty();
  if (pattern[0] == '*') {
    for (size_t i = 0; i <= name.size(); ++i) {
      if (wildcard_match(pattern.substr(1), name.substr(i))) return true;
      if (i < name.size() && name[i] == '/') break;
    }
    return false;
  }
  if (name.empty()) return false;
  bool same = pattern[0] == name[0] || (pattern[0] == '?' && name[0] != '/');
  if (!same) return false;
  return wildcard_match(pattern.substr(1), name.substr(1));
}

}  // namespace vantelle
