// Preloaded into the built binary by the tests (LD_PRELOAD), it makes the
// host as unkind as a POSIX host may be. With VANTELLE_SHIM_SEED set,
// read(2) and write(2) on any descriptor return short counts and fail
// with EINTR at random (from that seed), and files are never mapped, so
// that every byte goes through the binary's own read and write loops. With
// VANTELLE_SHIM_DROP_CACHES set, the kernel drops its dentry and inode
// caches after each close(2), so that a file system which numbers inodes
// at each lookup gives a closed file a new number.
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/types.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

namespace {

template <class F>
F next_symbol(const char* name) {
  return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

bool g_faults = false;
bool g_drop_caches = false;
uint64_t g_state = 0;

__attribute__((constructor)) void start() {
  const char* seed = std::getenv("VANTELLE_SHIM_SEED");
  g_faults = seed != nullptr;
  g_state = seed ? std::strtoull(seed, nullptr, 10) * 2654435761u + 1 : 1;
  g_drop_caches = std::getenv("VANTELLE_SHIM_DROP_CACHES") != nullptr;
}

uint64_t random_number() {
  g_state = g_state * 6364136223846793005u + 1442695040888963407u;
  return g_state >> 33;
}

// What a call of `size` bytes does: -1 to fail with EINTR, else how many
// bytes to pass on (fewer than asked, now and then).
ssize_t fault(size_t size) {
  if (!g_faults || size == 0) return static_cast<ssize_t>(size);
  switch (random_number() % 4) {
    case 0:
      return -1;
    case 1:
      return static_cast<ssize_t>(1 + random_number() % size);
    default:
      return static_cast<ssize_t>(size);
  }
}

}  // namespace

extern "C" ssize_t read(int fd, void* buf, size_t size) {
  static auto real = next_symbol<ssize_t (*)(int, void*, size_t)>("read");
  ssize_t n = fault(size);
  if (n < 0) {
    errno = EINTR;
    return -1;
  }
  return real(fd, buf, static_cast<size_t>(n));
}

extern "C" ssize_t write(int fd, const void* buf, size_t size) {
  static auto real = next_symbol<ssize_t (*)(int, const void*, size_t)>("write");
  ssize_t n = fault(size);
  if (n < 0) {
    errno = EINTR;
    return -1;
  }
  return real(fd, buf, static_cast<size_t>(n));
}

extern "C" void* mmap(void* addr, size_t length, int prot, int flags, int fd, off_t offset) {
  static auto real = next_symbol<void* (*)(void*, size_t, int, int, int, off_t)>("mmap");
  // Files are read, not mapped; other mappings are left alone.
  if (g_faults && fd >= 0) {
    errno = ENODEV;
    return MAP_FAILED;
  }
  return real(addr, length, prot, flags, fd, offset);
}

extern "C" int close(int fd) {
  static auto real = next_symbol<int (*)(int)>("close");
  int rc = real(fd);
  if (g_drop_caches) {
    int saved = errno;
    static auto real_write = next_symbol<ssize_t (*)(int, const void*, size_t)>("write");
    int caches = ::open("/proc/sys/vm/drop_caches", O_WRONLY);
    if (caches >= 0) {
      real_write(caches, "2", 1);
      real(caches);
    }
    errno = saved;
  }
  return rc;
}
