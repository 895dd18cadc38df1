// An open-addressing hash table whose small entries lie in the table
// itself, at most 3/4 full: the posts a run cut (by digest) and the index's
// sets of seen rows, thread subjects, writers and file names cost a few
// tens of bytes an entry, with no node and no pointer per entry. (SlotTable
// is its twin for entries that live elsewhere.)
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vantelle {

// `Entry` is default-constructed empty, and has
//   bool empty() const; uint64_t hash() const;
//   bool same_key(const Entry&) const;
template <class Entry>
class FlatTable {
 public:
  // The entry with the key of `entry`, which is added when there is none
  // (`*added` says whether it was). The reference holds until the next add.
  Entry& find_or_add(const Entry& entry, bool* added) {
    if ((count_ + 1) * 4 > slots_.size() * 3) grow();
    Entry& slot = slots_[find_slot(entry)];
    *added = slot.empty();
    if (*added) {
      slot = entry;
      ++count_;
    }
    return slot;
  }
  bool contains(const Entry& entry) const {
    return !slots_.empty() && !slots_[find_slot(entry)].empty();
  }
  size_t size() const { return count_; }

 private:
  size_t find_slot(const Entry& entry) const {
    size_t mask = slots_.size() - 1;
    for (size_t i = static_cast<size_t>(entry.hash()) & mask;; i = (i + 1) & mask) {
      if (slots_[i].empty() || slots_[i].same_key(entry)) return i;
    }
  }

  void grow() {
    std::vector<Entry> old;
    old.swap(slots_);
    slots_.assign(old.empty() ? 64 : old.size() * 2, Entry());
    size_t mask = slots_.size() - 1;
    for (const Entry& entry : old) {
      if (entry.empty()) continue;
      size_t i = static_cast<size_t>(entry.hash()) & mask;
      while (!slots_[i].empty()) i = (i + 1) & mask;
      slots_[i] = entry;
    }
  }

  std::vector<Entry> slots_;  // a power of two in size
  size_t count_ = 0;
};

// A set of 64-bit hashes, where a hash stands for its text: for counts and
// for lookups where a false "seen" once in 2^64 harms nothing.
struct HashEntry {
  uint64_t h = 0;  // 0 is empty: a text whose hash is 0 is taken as 1
  static HashEntry of(uint64_t hash) { return {hash == 0 ? 1 : hash}; }
  bool empty() const { return h == 0; }
  uint64_t hash() const { return h; }
  bool same_key(const HashEntry& other) const { return h == other.h; }
};

}  // namespace vantelle
