#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <iconv.h>
#include <paths.h>
#include <signal.h>
#include <stdio.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/bounded_read_file.h"
#include "platform/iconv_loop.h"
#include "platform/interrupts.h"
#include "platform/posix_host.h"
#include "platform/system_host.h"
#include "text/ascii.h"

namespace vantelle {

namespace {

// The system's text for `err`, in the locale's language; empty for 0.
std::string reason(int err) {
  return err ? std::strerror(err) : "";
}

// A file system that takes no more, for any file of the run.
FailureKind kind_of(int err) {
  switch (err) {
    case ENOSPC:
    case EROFS:
    case EFBIG:
#ifdef EDQUOT
    case EDQUOT:
#endif
      return FailureKind::kFull;
    default:
      return FailureKind::kOther;
  }
}

bool write_all(int fd, const char* data, size_t size) {
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n == 0) {
      errno = EIO;  // no progress: give up rather than spin
      return false;
    }
    if (n < 0) {
      // Once the run is interrupted a blocked write gives up.
      if (errno == EINTR && interrupt_signal() == 0) continue;
      return false;
    }
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

// A file's device and inode, as bytes.
std::string identity_of(const struct stat& st) {
  std::string id(sizeof st.st_dev + sizeof st.st_ino, '\0');
  std::memcpy(id.data(), &st.st_dev, sizeof st.st_dev);
  std::memcpy(id.data() + sizeof st.st_dev, &st.st_ino, sizeof st.st_ino);
  return id;
}

class PosixReadFile : public BoundedReadFile {
 public:
  PosixReadFile(int fd, const struct stat& st)
      : PosixReadFile(fd, st, st.st_size > 0 ? static_cast<uint64_t>(st.st_size) : 0) {}
  PosixReadFile(int fd, const struct stat& st, uint64_t length)
      : BoundedReadFile(length), fd_(fd), identity_(identity_of(st)) {}
  ~PosixReadFile() override { ::close(fd_); }

  std::string identity() const override { return identity_; }

 private:
  ReadStatus read_some(char* buf, size_t size, size_t* got) override {
    for (;;) {
      ssize_t n = ::read(fd_, buf, size);
      if (n < 0 && errno == EINTR) {
        if (interrupt_signal() != 0) return ReadStatus::kEnd;
        continue;
      }
      if (n < 0) {
        err_ = errno;
        return ReadStatus::kError;
      }
      if (n == 0) return ReadStatus::kEnd;
      *got = static_cast<size_t>(n);
      return ReadStatus::kData;
    }
  }

  std::string device_error() const override { return reason(err_); }

  int fd_;
  int err_ = 0;
  std::string identity_;
};

// A mapped file that another program cuts short makes the pages past its
// new end fault (SIGBUS) when they are touched. For the mappings registered
// here the handler puts zero pages in their place and notes the first one,
// and the reader then ends the text before it, with a read error, where the
// run would have died.
struct GuardedMapping {
  std::atomic<uintptr_t> begin{0};
  std::atomic<uintptr_t> end{0};
  std::atomic<uintptr_t> lost_from{UINTPTR_MAX};  // the first zero page put in
};
constexpr size_t kGuardedMappings = 8;
GuardedMapping g_guarded[kGuardedMappings];
uintptr_t g_page_size = 4096;

void on_bus_error(int, siginfo_t* info, void*) {
  auto at = reinterpret_cast<uintptr_t>(info->si_addr);
  for (GuardedMapping& g : g_guarded) {
    uintptr_t begin = g.begin.load(), end = g.end.load();
    if (begin == 0 || at < begin || at >= end) continue;
    uintptr_t page = at & ~(g_page_size - 1);
    void* zeros = ::mmap(reinterpret_cast<void*>(page), end - page, PROT_READ,
                         MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0);
    if (zeros == MAP_FAILED) break;
    if (page < g.lost_from.load()) g.lost_from.store(page);
    return;
  }
  // Not a mapping of ours: the access faults again, with the default action.
  ::signal(SIGBUS, SIG_DFL);
}

void guard_bus_errors() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  g_page_size = static_cast<uintptr_t>(::sysconf(_SC_PAGESIZE));
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_sigaction = on_bus_error;
  action.sa_flags = SA_SIGINFO;
  sigemptyset(&action.sa_mask);
  ::sigaction(SIGBUS, &action, nullptr);
}

// A slot of g_guarded for the mapping at `map`, or null when all are taken.
GuardedMapping* guard_mapping(const char* map, size_t length) {
  guard_bus_errors();
  auto begin = reinterpret_cast<uintptr_t>(map);
  for (GuardedMapping& g : g_guarded) {
    uintptr_t expected = 0;
    if (!g.begin.compare_exchange_strong(expected, begin)) continue;
    g.lost_from.store(UINTPTR_MAX);
    g.end.store((begin + length + g_page_size - 1) & ~(g_page_size - 1));
    return &g;
  }
  return nullptr;
}

// A regular file read through a mapping of the length it had at open. The
// bytes are taken where they lie; those behind the reader are dropped from
// memory as it goes, so the pages resident stay few however large the file.
// A file that another program cuts short loses its bytes past the new end
// from the mapping too, even those handed out already: they then read as
// zeros, which intact_length() leaves out, and the file fails as cut short.
class MappedReadFile : public ReadFile {
 public:
  MappedReadFile(int fd, const char* map, size_t length, GuardedMapping* guard,
                 std::string identity)
      : fd_(fd), map_(map), length_(length), guard_(guard), identity_(std::move(identity)) {}
  ~MappedReadFile() override {
    guard_->begin.store(0);
    ::munmap(const_cast<char*>(map_), length_);
    ::close(fd_);
  }

  // A reader that copies the bytes out never looks at them again: they are
  // dropped from memory as it goes. What the copy took past a cut made
  // meanwhile is not handed on.
  ReadStatus read(char* buf, size_t size, size_t* got) override {
    const char* data = nullptr;
    ReadStatus status = read_in_place(size, &data, got);
    if (status == ReadStatus::kData) {
      std::memcpy(buf, data, *got);
      size_t intact = intact_length();
      if (intact < pos_) {
        size_t start = pos_ - *got;
        *got = intact > start ? intact - start : 0;
        cut_short_ = true;
        if (*got == 0) status = ReadStatus::kError;
      }
    }
    if (pos_ - released_ >= kCopiedRelease) release_before(pos_);
    return status;
  }
  bool in_place() const override { return true; }
  std::string error() const override { return cut_short_ ? kCutShort : reason(err_); }
  std::string identity() const override { return identity_; }

  ReadStatus read_in_place(size_t size, const char** data, size_t* got) override {
    *got = 0;
    if (cut_short_) return ReadStatus::kError;
    size_t intact = 0;
    if (!look(&intact)) return ReadStatus::kError;
    // Runs handed out that lost bytes, or a file cut short since it was
    // opened: it fails where it now ends, as it does when read as a stream.
    if (intact < pos_ || (intact == pos_ && pos_ < length_)) {
      cut_short_ = true;
      return ReadStatus::kError;
    }
    if (pos_ >= length_) return ReadStatus::kEnd;
    *data = map_ + pos_;
    *got = std::min(size, intact - pos_);
    pos_ += *got;
    return ReadStatus::kData;
  }

  size_t intact_length() const override {
    size_t intact = 0;
    return look(&intact) ? intact : length_;
  }

  void release_before(size_t offset) override {
    size_t end = std::min(offset, length_) & ~(static_cast<size_t>(g_page_size) - 1);
    if (end <= released_) return;
    ::madvise(const_cast<char*>(map_) + released_, end - released_, MADV_DONTNEED);
    released_ = end;
  }

 private:
  // The bytes from the start that are the file's own: the length at open,
  // less what the file lost since (its new end, a zero page put in).
  bool look(size_t* intact) const {
    struct stat st;
    if (::fstat(fd_, &st) != 0) {
      err_ = errno;
      return false;
    }
    *intact = std::min(length_, st.st_size < 0 ? size_t{0} : static_cast<size_t>(st.st_size));
    uintptr_t lost = guard_->lost_from.load();
    if (lost != UINTPTR_MAX) {
      *intact = std::min(*intact, static_cast<size_t>(lost - reinterpret_cast<uintptr_t>(map_)));
    }
    return true;
  }

  static constexpr size_t kCopiedRelease = 1024 * 1024;
  int fd_;
  const char* map_;
  size_t length_;  // only the bytes the file held at open are read
  GuardedMapping* guard_;
  std::string identity_;
  size_t pos_ = 0;
  size_t released_ = 0;
  mutable int err_ = 0;
  bool cut_short_ = false;
};

// The file open at `fd` as a mapping, or null when it cannot be mapped:
// not a regular file, empty, or refused by the system.
std::unique_ptr<ReadFile> map_file(int fd, const struct stat& st) {
  if (!S_ISREG(st.st_mode) || st.st_size <= 0) return nullptr;
  if (static_cast<uintmax_t>(st.st_size) > SIZE_MAX) return nullptr;
  auto length = static_cast<size_t>(st.st_size);
  void* map = ::mmap(nullptr, length, PROT_READ, MAP_PRIVATE, fd, 0);
  if (map == MAP_FAILED) return nullptr;
  GuardedMapping* guard = guard_mapping(static_cast<const char*>(map), length);
  if (!guard) {
    ::munmap(map, length);
    return nullptr;
  }
  ::madvise(map, length, MADV_SEQUENTIAL);
  return std::make_unique<MappedReadFile>(fd, static_cast<const char*>(map), length, guard,
                                          identity_of(st));
}

class PosixWriteFile : public WriteFile {
 public:
  explicit PosixWriteFile(int fd) : fd_(fd) {}
  ~PosixWriteFile() override { close(); }

  bool write(const char* data, size_t size) override {
    if (write_all(fd_, data, size)) return true;
    err_ = errno;
    return false;
  }

  std::string identity() const override {
    struct stat st;
    return fd_ >= 0 && ::fstat(fd_, &st) == 0 ? identity_of(st) : std::string();
  }

  bool close() override {
    if (fd_ < 0) return true;
    int rc = ::close(fd_);
    fd_ = -1;
    if (rc != 0) err_ = errno;
    return rc == 0;
  }

  std::string error() const override { return reason(err_); }
  FailureKind error_kind() const override { return kind_of(err_); }

 private:
  int fd_;
  int err_ = 0;
};

// Opens like open(2), but a FIFO in place of a file cannot make the open
// wait for its other end: a FIFO without a reader fails to open for writing,
// one without a writer opens for reading and holds nothing.
int open_without_waiting(const std::string& path, int flags, mode_t mode) {
  int fd = ::open(path.c_str(), flags | O_NONBLOCK, mode);
  if (fd < 0) return fd;
  // F_SETFL takes the status flags of `flags` (O_APPEND, no O_NONBLOCK) and
  // ignores the rest: one call, where reading the flags first would be two.
  if (::fcntl(fd, F_SETFL, flags) < 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// A standard stream that is closed gets the null device, before any file
// of the run is opened: a file would take its number otherwise, and text
// meant for the console would go into it.
void open_closed_standard_streams() {
  for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // The lowest free number: this one, as those below it are open.
    int null = ::open(_PATH_DEVNULL, fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    if (null >= 0 && null != fd) ::close(null);
  }
}

}  // namespace

PosixHost::PosixHost() {
  open_closed_standard_streams();
  // A console that went away must not kill the run halfway through a file.
  ::signal(SIGPIPE, SIG_IGN);
  // A file that reaches the size limit fails its write, as a full disk does,
  // instead of killing the run with its files unflushed.
  ::signal(SIGXFSZ, SIG_IGN);
  watch_interrupts();
  open_console();
}

std::unique_ptr<ReadFile> PosixHost::open_read(const std::string& path) {
  int fd = open_without_waiting(path, O_RDONLY | O_CLOEXEC, 0);
  if (fd < 0) {
    last_errno_ = errno;
    return nullptr;
  }
  struct stat st;
  if (::fstat(fd, &st) != 0) {
    last_errno_ = errno;
    ::close(fd);
    return nullptr;
  }
  // Pipes, FIFOs and files that cannot be mapped are read as a stream.
  if (std::unique_ptr<ReadFile> mapped = map_file(fd, st)) return mapped;
  return std::make_unique<PosixReadFile>(fd, st);
}

std::unique_ptr<ReadFile> PosixHost::open_stdin() {
  // A descriptor of its own: closing the reader leaves descriptor 0 open.
  int fd = ::fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0);
  struct stat st;
  if (fd < 0 || ::fstat(fd, &st) != 0) {
    last_errno_ = errno;
    if (fd >= 0) ::close(fd);
    return nullptr;
  }
  // A regular file is read from where it stands to its length at open, so
  // that reading one the run appends to ends; anything else to its end.
  uint64_t length = BoundedReadFile::kStream;
  off_t at = S_ISREG(st.st_mode) ? ::lseek(fd, 0, SEEK_CUR) : -1;
  if (at >= 0) length = st.st_size > at ? static_cast<uint64_t>(st.st_size - at) : 0;
  return std::make_unique<PosixReadFile>(fd, st, length);
}

bool PosixHost::change_directory(const std::string& path) {
  if (::chdir(path.c_str()) == 0) return true;
  last_errno_ = errno;
  return false;
}

std::string PosixHost::absolute_path(const std::string& path) {
  if (!path.empty() && path[0] == '/') return path;
  char* cwd = ::getcwd(nullptr, 0);
  if (!cwd) {
    last_errno_ = errno;
    return {};
  }
  std::string dir = cwd;
  ::free(cwd);
  if (dir.back() != '/') dir += '/';
  return dir + path;
}

std::unique_ptr<WriteFile> PosixHost::open_write(const std::string& path, OpenMode mode,
                                                 bool* exists) {
  int flags = O_WRONLY | O_CREAT | O_CLOEXEC;
  if (mode == OpenMode::kAppend) flags |= O_APPEND;
  if (mode == OpenMode::kTruncate) flags |= O_TRUNC;
  // A file made new cannot be a FIFO: it is opened in one call.
  int fd = mode == OpenMode::kCreateNew ? ::open(path.c_str(), flags | O_EXCL, 0666)
                                        : open_without_waiting(path, flags, 0666);
  if (fd < 0) {
    last_errno_ = errno;
    if (exists && mode == OpenMode::kCreateNew && errno == EEXIST) *exists = true;
    return nullptr;
  }
  return std::make_unique<PosixWriteFile>(fd);
}

std::vector<std::string> PosixHost::find_files(const std::string& pattern) {
  struct stat st;
  int stat_errno = ::stat(pattern.c_str(), &st) == 0 ? 0 : errno;
  if (stat_errno == 0 && S_ISREG(st.st_mode)) return {pattern};
  std::vector<std::string> found = expand_wildcards(pattern);
  // Byte order, whatever the locale's collation says.
  std::sort(found.begin(), found.end());
  if (found.empty()) {
    // A plain name says what is wrong with it; a pattern just matched
    // nothing (and so does a name of something that is no file).
    bool plain = pattern.find_first_of("*?[") == std::string::npos;
    last_errno_ = !plain ? 0 : stat_errno ? stat_errno : S_ISDIR(st.st_mode) ? EISDIR : 0;
  }
  return found;
}

bool PosixHost::directory_exists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string PosixHost::file_identity(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 ? identity_of(st) : std::string();
}

std::string PosixHost::file_name_of(std::string_view code) {
  bool ascii = std::all_of(code.begin(), code.end(),
                           [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  if (ascii || codeset_.empty()) return std::string(code);
  iconv_t cd = ::iconv_open(codeset_.c_str(), "CP932");
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::string(code);
  std::string name;
  size_t written = 0;
  size_t taken = iconv_into(cd, code, name, &written);
  ::iconv_close(cd);
  // A code that does not convert whole is used as its bytes.
  if (taken < code.size()) return std::string(code);
  name.resize(written);
  return name;
}

std::string PosixHost::find_name_any_case(const std::string& name) {
  std::string best;
  DIR* dir = ::opendir(".");
  if (!dir) return best;
  while (const struct dirent* entry = ::readdir(dir)) {
    std::string_view found = entry->d_name;
    if (fold_equal(found, name) && (best.empty() || found < best)) best = found;
  }
  ::closedir(dir);
  return best;
}

bool PosixHost::make_directory(const std::string& path) {
  if (::mkdir(path.c_str(), 0777) == 0) return true;
  last_errno_ = errno;
  return false;
}

unsigned long PosixHost::process_id() const {
  return static_cast<unsigned long>(::getpid());
}

std::string PosixHost::last_error() const {
  return reason(last_errno_);
}

FailureKind PosixHost::last_error_kind() const {
  return kind_of(last_errno_);
}

std::vector<std::string> PosixHost::directory_names(const std::string& dir) {
  std::vector<std::string> names;
  DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
  if (!d) return names;
  while (struct dirent* entry = ::readdir(d)) {
    if (entry->d_type != DT_DIR) names.emplace_back(entry->d_name);
  }
  ::closedir(d);
  return names;
}

bool PosixHost::rename_file(const std::string& from, const std::string& to) {
  if (::rename(from.c_str(), to.c_str()) == 0) return true;
  last_errno_ = errno;
  return false;
}

bool PosixHost::remove_file(const std::string& path) {
  if (::unlink(path.c_str()) == 0) return true;
  last_errno_ = errno;
  return false;
}

}  // namespace vantelle

namespace vantelle {

std::unique_ptr<Host> make_system_host() {
  return std::make_unique<PosixHost>();
}

}  // namespace vantelle
