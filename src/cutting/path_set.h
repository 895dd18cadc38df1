// A set of short byte strings (paths, file identities) kept compactly: the
// bytes of every entry in one string, and an open-addressing table of where
// each starts. A run remembers every post file it created, which can be
// hundreds of thousands of them.
#pragma once

#include <cstdint>
#include <new>
#include <string>
#include <string_view>

#include "io/slot_table.h"
#include "platform/digest.h"

namespace vantelle {

// `kHashBits` of a 64-bit slot keep bits of the entry's hash, the rest its
// offset; tests pick other splits to reach both ends of the range.
template <int kHashBits>
class BasicPathSet {
 public:
  bool contains(std::string_view path) const {
    return table_.find(hash(path), is(path)) != Table::kNone;
  }

  // Adds `path` unless it is there already.
  void insert(std::string_view path) {
    auto hash_at = [this](size_t at) { return hash(entry_at(at)); };
    auto new_offset = [this] {
      // An offset past the slot's field would be taken for another entry's.
      if (bytes_.size() >= Table::kIndexLimit) throw std::bad_alloc();
      return bytes_.size();
    };
    if (!table_.insert(hash(path), is(path), hash_at, new_offset)) return;
    append_length(path.size());
    bytes_.append(path);
  }

  // Starts loading the slot where `path` is looked up, so that an insert
  // after a system call (the open that made the file) finds it in cache
  // rather than waiting for memory: the table is larger than the caches
  // once a run has made a million files.
  void prefetch(std::string_view path) const { table_.prefetch(hash(path)); }

  size_t size() const { return table_.size(); }

  // Calls `f` with every entry, in the order they were added.
  template <class F>
  void for_each(F f) const {
    for (size_t at = 0; at < bytes_.size();) {
      std::string_view path = entry_at(at);
      f(path);
      at = static_cast<size_t>(path.data() + path.size() - bytes_.data());
    }
  }

 private:
  // A slot's index is the offset of the path's entry in bytes_.
  using Table = SlotTable<kHashBits>;

  static uint64_t hash(std::string_view path) { return hash_of(path.data(), path.size()); }
  // Tells the entry at an offset that is `path`.
  auto is(std::string_view path) const {
    return [this, path](size_t at) { return entry_at(at) == path; };
  }

  // Entries are a length (seven bits a byte, low first) and the bytes.
  void append_length(size_t n) {
    for (; n >= 0x80; n >>= 7) bytes_.push_back(static_cast<char>(0x80 | (n & 0x7f)));
    bytes_.push_back(static_cast<char>(n));
  }
  // The entry that begins at `at` in bytes_.
  std::string_view entry_at(size_t at) const {
    size_t n = 0;
    for (int shift = 0;; shift += 7) {
      unsigned char b = static_cast<unsigned char>(bytes_[at++]);
      n |= static_cast<size_t>(b & 0x7f) << shift;
      if (b < 0x80) break;
    }
    return std::string_view(bytes_).substr(at, n);
  }

  std::string bytes_;
  Table table_;
};

// 36 bits of offset: 64 GiB of paths.
using PathSet = BasicPathSet<28>;

}  // namespace vantelle
