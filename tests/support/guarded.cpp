/*
 * Maps writable pages with one inaccessible page behind them, by mmap and mprotect, and aborts if
 * either call fails.
 */
#include "support/guarded.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>

namespace vantelle::test {

namespace {

size_t page_size() {
  return static_cast<size_t>(::sysconf(_SC_PAGESIZE));
}

// kMaxSize rounded up to whole pages.
size_t usable_size() {
  size_t page = page_size();
  return (GuardedBytes::kMaxSize + page - 1) / page * page;
}

}  // namespace

GuardedBytes::GuardedBytes() {
  size_t usable = usable_size();
  void* map = ::mmap(nullptr, usable + page_size(), PROT_READ | PROT_WRITE,
                     MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (map == MAP_FAILED) std::abort();
  region_ = static_cast<char*>(map);
  guard_ = region_ + usable;
  // mprotect takes only a page-aligned address, hence the rounding up in usable_size().
  if (::mprotect(region_ + usable, page_size(), PROT_NONE) != 0) std::abort();
}

// munmap needs the full length, so it is computed again just as for the mapping.
GuardedBytes::~GuardedBytes() {
  ::munmap(region_, usable_size() + page_size());
}

}  // namespace vantelle::test
