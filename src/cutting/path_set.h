// A set of short byte strings (paths, file identities) kept compactly: the
// bytes of every entry in one string, and an open-addressing table of where
// each starts. A run remembers every post file it created, which can be
// hundreds of thousands of them.
#pragma once

#include <cstdint>
#include <new>
#include <string>
#include <string_view>
#include <vector>

namespace vantelle {

// Asks the processor to start loading the cache line at `p`.
inline void load_early(const void* p) {
#if defined(__GNUC__)
  __builtin_prefetch(p);
#else
  (void)p;
#endif
}

// `kHashBits` of a 64-bit slot keep bits of the entry's hash, the rest its
// offset; tests pick other splits to reach both ends of the range.
template <int kHashBits>
class BasicPathSet {
 public:
  bool contains(std::string_view path) const {
    return !slots_.empty() && slots_[find_slot(path, hash(path))] != 0;
  }

  // Adds `path` unless it is there already.
  void insert(std::string_view path) {
    if ((count_ + 1) * 4 > slots_.size() * 3) grow();
    uint64_t h = hash(path);
    uint64_t& slot = slots_[find_slot(path, h)];
    if (slot != 0) return;
    // An offset past the slot's field would be taken for another entry's.
    if (bytes_.size() >= kOffsetMask) throw std::bad_alloc();
    slot = make_slot(bytes_.size(), h);
    append_length(path.size());
    bytes_.append(path);
    ++count_;
  }

  // Starts loading the slot where `path` is looked up, so that an insert
  // after a system call (the open that made the file) finds it in cache
  // rather than waiting for memory: the table is larger than the caches
  // once a run has made a million files.
  void prefetch(std::string_view path) const {
    if (!slots_.empty()) load_early(&slots_[hash(path) & (slots_.size() - 1)]);
  }

  size_t size() const { return count_; }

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
  // A slot holds 1 + the offset of the path's entry in bytes_ in its low
  // bits and the low kHashBits of the path's hash above them; 0 is empty.
  // The slot's place in a table of up to 2^kHashBits slots comes from those
  // bits alone, so growing the table reads no entry; they also tell most
  // entries in the way apart without reading theirs.
  static_assert(kHashBits > 0 && kHashBits < 64);
  static constexpr int kOffsetBits = 64 - kHashBits;
  static constexpr uint64_t kOffsetMask = (uint64_t{1} << kOffsetBits) - 1;
  static constexpr uint64_t kHashMask = (uint64_t{1} << kHashBits) - 1;

  static uint64_t hash(std::string_view path) {
    uint64_t h = 0xcbf29ce484222325ULL;  // FNV-1a
    for (char c : path) h = (h ^ static_cast<unsigned char>(c)) * 0x100000001b3ULL;
    return h;
  }
  static uint64_t make_slot(size_t offset, uint64_t h) { return (h << kOffsetBits) | (offset + 1); }
  // The bits of a path's hash that its slot keeps.
  static uint64_t hash_bits(uint64_t slot) { return slot >> kOffsetBits; }

  // The slot that holds `path`, or the empty slot where it would go.
  size_t find_slot(std::string_view path, uint64_t h) const {
    size_t mask = slots_.size() - 1;
    for (size_t i = static_cast<size_t>(h) & mask;; i = (i + 1) & mask) {
      uint64_t slot = slots_[i];
      if (slot == 0) return i;
      if (hash_bits(slot) == (h & kHashMask) && entry(slot) == path) return i;
    }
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
  std::string_view entry(uint64_t slot) const {
    return entry_at(static_cast<size_t>((slot & kOffsetMask) - 1));
  }

  void grow() {
    std::vector<uint64_t> old;
    old.swap(slots_);
    slots_.assign(old.empty() ? 64 : old.size() * 2, 0);
    size_t mask = slots_.size() - 1;
    bool from_slot = slots_.size() <= (uint64_t{1} << kHashBits);
    for (uint64_t slot : old) {
      if (slot == 0) continue;
      // Entries are distinct: the first empty slot from its place is its.
      size_t i = static_cast<size_t>(from_slot ? hash_bits(slot) : hash(entry(slot))) & mask;
      while (slots_[i] != 0) i = (i + 1) & mask;
      slots_[i] = slot;
    }
  }

  std::string bytes_;
  std::vector<uint64_t> slots_;  // a power of two in size, at most 3/4 full
  size_t count_ = 0;
};

// 36 bits of offset: 64 GiB of paths.
using PathSet = BasicPathSet<28>;

}  // namespace vantelle
