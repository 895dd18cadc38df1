// An open-addressing hash table for sets and maps whose entries live
// elsewhere (in one string of bytes, in a vector of rows): a slot is 64
// bits, the entry's index and bits of its key's hash, so the table costs
// eight bytes an entry and reads an entry only when those bits agree.
#pragma once

#include <cstddef>
#include <cstdint>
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

// `kHashBits` of a slot keep the low bits of the entry's hash, the rest 1 +
// its index; 0 is an empty slot. A slot's place in a table of up to
// 2^kHashBits slots comes from its hash bits alone, so growing the table
// reads no entry. The callers say which entry a key is: `is_entry(index)`
// tells whether the entry at `index` is the key looked up, and
// `hash_of(index)` gives an entry's hash, for a table grown past the slots'
// hash bits.
template <int kHashBits>
class SlotTable {
 public:
  static_assert(kHashBits > 0 && kHashBits < 64);
  static constexpr int kIndexBits = 64 - kHashBits;
  // Indexes below this fit a slot.
  static constexpr uint64_t kIndexLimit = (uint64_t{1} << kIndexBits) - 1;
  static constexpr size_t kNone = SIZE_MAX;

  // The index of the entry with hash `h` that `is_entry` accepts, or kNone.
  template <class IsEntry>
  size_t find(uint64_t h, IsEntry is_entry) const {
    if (slots_.empty()) return kNone;
    uint64_t slot = slots_[find_slot(h, is_entry)];
    return slot == 0 ? kNone : index_of(slot);
  }

  // Adds an entry with hash `h` unless one that `is_entry` accepts is there:
  // true when it was added, at the index `new_index()` gives (called only
  // then, before the table changes; it may throw).
  template <class IsEntry, class HashOf, class NewIndex>
  bool insert(uint64_t h, IsEntry is_entry, HashOf hash_of, NewIndex new_index) {
    if ((count_ + 1) * 4 > slots_.size() * 3) grow(hash_of);
    uint64_t& slot = slots_[find_slot(h, is_entry)];
    if (slot != 0) return false;
    slot = h << kIndexBits | (static_cast<uint64_t>(new_index()) + 1);
    ++count_;
    return true;
  }

  // Starts loading the slot where a key with hash `h` is looked up, so that
  // a lookup after a system call finds it in cache rather than waiting for
  // memory: a table of a million entries is larger than the caches.
  void prefetch(uint64_t h) const {
    if (!slots_.empty()) load_early(&slots_[h & (slots_.size() - 1)]);
  }

  size_t size() const { return count_; }

 private:
  static constexpr uint64_t kHashMask = (uint64_t{1} << kHashBits) - 1;
  static uint64_t hash_bits(uint64_t slot) { return slot >> kIndexBits; }
  static size_t index_of(uint64_t slot) { return static_cast<size_t>((slot & kIndexLimit) - 1); }

  // The slot that holds the entry, or the empty slot where it would go.
  template <class IsEntry>
  size_t find_slot(uint64_t h, IsEntry& is_entry) const {
    size_t mask = slots_.size() - 1;
    for (size_t i = static_cast<size_t>(h) & mask;; i = (i + 1) & mask) {
      uint64_t slot = slots_[i];
      if (slot == 0) return i;
      if (hash_bits(slot) == (h & kHashMask) && is_entry(index_of(slot))) return i;
    }
  }

  template <class HashOf>
  void grow(HashOf& hash_of) {
    std::vector<uint64_t> old;
    old.swap(slots_);
    slots_.assign(old.empty() ? 64 : old.size() * 2, 0);
    size_t mask = slots_.size() - 1;
    bool from_slot = slots_.size() <= (uint64_t{1} << kHashBits);
    for (uint64_t slot : old) {
      if (slot == 0) continue;
      // Entries are distinct: the first empty slot from its place is its.
      uint64_t h = from_slot ? hash_bits(slot) : hash_of(index_of(slot));
      size_t i = static_cast<size_t>(h) & mask;
      while (slots_[i] != 0) i = (i + 1) & mask;
      slots_[i] = slot;
    }
  }

  std::vector<uint64_t> slots_;  // a power of two in size, at most 3/4 full
  size_t count_ = 0;
};

}  // namespace vantelle
