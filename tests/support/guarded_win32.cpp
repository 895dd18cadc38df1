/*
 * Commits the region and its guard page in one VirtualAlloc call, then bars access to the last
 * page.
 */
#include "support/guarded.h"

#include "platform/win32_api.h"

#include <cstdlib>

namespace vantelle::test {

namespace {

size_t page_size() {
  SYSTEM_INFO info;
  ::GetSystemInfo(&info);
  return info.dwPageSize;
}

// kMaxSize rounded up to whole pages.
size_t usable_size() {
  size_t page = page_size();
  return (GuardedBytes::kMaxSize + page - 1) / page * page;
}

}  // namespace

GuardedBytes::GuardedBytes() {
  size_t usable = usable_size();
  void* map =
      ::VirtualAlloc(nullptr, usable + page_size(), MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
  if (!map) std::abort();
  region_ = static_cast<char*>(map);
  guard_ = region_ + usable;
  // VirtualProtect fails without a place to store the old protection, though nothing reads it
  // here.
  DWORD old = 0;
  if (!::VirtualProtect(region_ + usable, page_size(), PAGE_NOACCESS, &old)) std::abort();
}

// MEM_RELEASE demands size 0 and the base address, and frees the guard page too.
GuardedBytes::~GuardedBytes() {
  ::VirtualFree(region_, 0, MEM_RELEASE);
}

}  // namespace vantelle::test
