#include "platform/win32_api.h"

#include <algorithm>
#include <cstring>

#include "platform/bounded_read_file.h"
#include "platform/interrupts.h"
#include "platform/system_host.h"
#include "platform/win32_host.h"

namespace vantelle {

namespace {

// The system's calls take lengths as DWORD.
constexpr size_t kMaxChunk = 1u << 30;

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

std::string reason(DWORD err) {
  return system_reason(err);
}

// ERROR_DISK_QUOTA_EXCEEDED, which not every SDK's headers name.
constexpr DWORD kDiskQuotaExceeded = 1295;

// A file system that takes no more, for any file of the run.
FailureKind kind_of(DWORD err) {
  switch (err) {
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
    case kDiskQuotaExceeded:
    case ERROR_WRITE_PROTECT:
    case ERROR_FILE_TOO_LARGE:
      return FailureKind::kFull;
    default:
      return FailureKind::kOther;
  }
}

}  // namespace

std::string system_reason(unsigned long err) {
  if (err == 0) return {};
  char* text = nullptr;
  DWORD n = ::FormatMessageA(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, err, 0, reinterpret_cast<char*>(&text), 0, nullptr);
  std::string out = n ? std::string(text, n) : "error " + std::to_string(err);
  if (text) ::LocalFree(text);
  while (!out.empty() &&
         (out.back() == '\r' || out.back() == '\n' || out.back() == ' ' || out.back() == '.')) {
    out.pop_back();
  }
  return out;
}

namespace {

// The volume and file index of an open handle, as bytes; empty when the
// system cannot tell.
std::string identity_of(HANDLE h) {
  BY_HANDLE_FILE_INFORMATION info;
  if (!::GetFileInformationByHandle(h, &info)) return {};
  DWORD parts[] = {info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow};
  return std::string(reinterpret_cast<const char*>(parts), sizeof parts);
}

class Win32ReadFile : public BoundedReadFile {
 public:
  Win32ReadFile(HANDLE h, ULONGLONG length) : BoundedReadFile(length), h_(h) {}
  ~Win32ReadFile() override { ::CloseHandle(h_); }

  std::string identity() const override { return identity_of(h_); }

 private:
  ReadStatus read_some(char* buf, size_t size, size_t* got) override {
    DWORD n = 0;
    DWORD chunk = static_cast<DWORD>(std::min(size, kMaxChunk));
    if (!::ReadFile(h_, buf, chunk, &n, nullptr)) {
      err_ = ::GetLastError();
      // A pipe whose writer is gone has ended.
      return err_ == ERROR_BROKEN_PIPE ? ReadStatus::kEnd : ReadStatus::kError;
    }
    if (n == 0) return ReadStatus::kEnd;
    *got = n;
    return ReadStatus::kData;
  }
  std::string device_error() const override { return reason(err_); }

  HANDLE h_;
  DWORD err_ = 0;
};

class Win32WriteFile : public WriteFile {
 public:
  explicit Win32WriteFile(HANDLE h) : h_(h) {}
  ~Win32WriteFile() override { close(); }

  bool write(const char* data, size_t size) override {
    while (size > 0) {
      DWORD n = 0;
      DWORD chunk = static_cast<DWORD>(std::min(size, kMaxChunk));
      if (!::WriteFile(h_, data, chunk, &n, nullptr)) {
        err_ = ::GetLastError();
        return false;
      }
      if (n == 0) {
        err_ = ERROR_WRITE_FAULT;
        return false;
      }
      data += n;
      size -= n;
    }
    return true;
  }

  std::string identity() const override {
    return h_ == INVALID_HANDLE_VALUE ? std::string() : identity_of(h_);
  }

  bool close() override {
    if (h_ == INVALID_HANDLE_VALUE) return true;
    BOOL ok = ::CloseHandle(h_);
    if (!ok) err_ = ::GetLastError();
    h_ = INVALID_HANDLE_VALUE;
    return ok != 0;
  }

  std::string error() const override { return reason(err_); }
  FailureKind error_kind() const override { return kind_of(err_); }

 private:
  HANDLE h_;
  DWORD err_ = 0;
};

// Attribute mask 0x27 of the directory search: plain, read-only, hidden,
// system and archive files match; directories never do.
bool search_matches(const WIN32_FIND_DATAA& found) {
  return (found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) == 0;
}

// The name to open a found file by. A long name that the ANSI code page
// cannot spell comes back with '?' in it; its short name still opens it.
const char* found_name(const WIN32_FIND_DATAA& found) {
  bool unspellable = std::strchr(found.cFileName, '?') != nullptr;
  return unspellable && found.cAlternateFileName[0] != '\0' ? found.cAlternateFileName
                                                            : found.cFileName;
}

}  // namespace

// GetConsoleMode fails on a file, a pipe or a missing handle.
static bool is_console_handle(void* h) {
  DWORD mode = 0;
  return h != nullptr && h != INVALID_HANDLE_VALUE &&
         ::GetConsoleMode(static_cast<HANDLE>(h), &mode) != 0;
}

Win32Host::Win32Host()
    : stdout_(::GetStdHandle(STD_OUTPUT_HANDLE)), stderr_(::GetStdHandle(STD_ERROR_HANDLE)) {
  is_console_ = is_console_handle(stdout_);
  err_is_console_ = is_console_handle(stderr_);
  watch_interrupts();
}

std::unique_ptr<ReadFile> Win32Host::open_read(const std::string& path) {
  // Others may go on writing: a file argument can be LST.TXT or JUNK.TXT,
  // which the run opens for appending while it reads them.
  HANDLE h = ::CreateFileA(path.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    last_error_ = ::GetLastError();
    return nullptr;
  }
  LARGE_INTEGER size;
  if (!::GetFileSizeEx(h, &size)) {
    last_error_ = ::GetLastError();
    ::CloseHandle(h);
    return nullptr;
  }
  return std::make_unique<Win32ReadFile>(h, static_cast<ULONGLONG>(size.QuadPart));
}

std::unique_ptr<ReadFile> Win32Host::open_stdin() {
  // A handle of its own: closing the reader leaves the standard handle open.
  HANDLE process = ::GetCurrentProcess();
  HANDLE in = ::GetStdHandle(STD_INPUT_HANDLE);
  HANDLE h = INVALID_HANDLE_VALUE;
  if (in == nullptr || in == INVALID_HANDLE_VALUE) {
    last_error_ = ERROR_INVALID_HANDLE;
    return nullptr;
  }
  if (!::DuplicateHandle(process, in, process, &h, 0, FALSE, DUPLICATE_SAME_ACCESS)) {
    last_error_ = ::GetLastError();
    return nullptr;
  }
  // A file is read from where it stands to its length at open, so that
  // reading one the run appends to ends; a pipe or a console to its end.
  ULONGLONG length = BoundedReadFile::kStream;
  LARGE_INTEGER size, at, zero = {};
  if (::GetFileType(h) == FILE_TYPE_DISK && ::GetFileSizeEx(h, &size) &&
      ::SetFilePointerEx(h, zero, &at, FILE_CURRENT)) {
    length = size.QuadPart > at.QuadPart ? static_cast<ULONGLONG>(size.QuadPart - at.QuadPart) : 0;
  }
  return std::make_unique<Win32ReadFile>(h, length);
}

bool Win32Host::change_directory(const std::string& path) {
  if (::SetCurrentDirectoryA(path.c_str())) return true;
  last_error_ = ::GetLastError();
  return false;
}

std::string Win32Host::absolute_path(const std::string& path) {
  DWORD size = ::GetFullPathNameA(path.c_str(), 0, nullptr, nullptr);
  std::string full(size, '\0');
  DWORD n = size ? ::GetFullPathNameA(path.c_str(), size, full.data(), nullptr) : 0;
  if (n == 0 || n >= size) {
    last_error_ = n == 0 ? ::GetLastError() : ERROR_FILENAME_EXCED_RANGE;
    return {};
  }
  full.resize(n);
  return full;
}

bool Win32Host::make_directories(const std::string& path, std::string* failed) {
  // A trail byte 0x5C of a double-byte character is no separator, and the
  // ':' of a drive ends no directory to make.
  auto slash = [](char c) { return c == '\\' || c == '/'; };
  std::vector<size_t> ends;
  for (size_t i = 0; i < path.size(); ++i) {
    if (slash(path[i])) {
      if (i > 0 && !slash(path[i - 1])) ends.push_back(i);
    } else if (i + 1 < path.size() && ::IsDBCSLeadByteEx(0, static_cast<BYTE>(path[i]))) {
      ++i;
    }
  }
  ends.push_back(path.size());
  return make_directories_at(path, ends, failed);
}

std::unique_ptr<WriteFile> Win32Host::open_write(const std::string& path, OpenMode mode,
                                                 bool* exists) {
  // FILE_APPEND_DATA without FILE_WRITE_DATA puts every write at the end.
  bool append = mode == OpenMode::kAppend;
  DWORD disposition = append ? OPEN_ALWAYS : CREATE_ALWAYS;
  if (mode == OpenMode::kCreateNew) disposition = CREATE_NEW;
  HANDLE h = ::CreateFileA(path.c_str(), append ? FILE_APPEND_DATA : GENERIC_WRITE, kShareAll,
                           nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    last_error_ = ::GetLastError();
    if (exists && mode == OpenMode::kCreateNew &&
        (last_error_ == ERROR_FILE_EXISTS || last_error_ == ERROR_ALREADY_EXISTS)) {
      *exists = true;
    }
    return nullptr;
  }
  return std::make_unique<Win32WriteFile>(h);
}

std::string Win32Host::file_identity(const std::string& path) {
  HANDLE h = ::CreateFileA(path.c_str(), 0, kShareAll, nullptr, OPEN_EXISTING,
                           FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return {};
  std::string id = identity_of(h);
  ::CloseHandle(h);
  return id;
}

std::vector<std::string> Win32Host::find_files(const std::string& pattern) {
  std::vector<std::string> found;
  WIN32_FIND_DATAA data;
  // A plain name says what is wrong with it; a pattern just matched nothing.
  bool plain = pattern.find_first_of("*?") == std::string::npos;
  HANDLE h = ::FindFirstFileA(pattern.c_str(), &data);
  if (h == INVALID_HANDLE_VALUE) {
    last_error_ = plain ? ::GetLastError() : 0;
    return found;
  }
  std::string prefix = directory_prefix(pattern);
  bool directory = false;
  do {
    if (search_matches(data)) {
      found.push_back(prefix + found_name(data));
    } else {
      directory |= (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    }
  } while (::FindNextFileA(h, &data));
  ::FindClose(h);
  if (found.empty()) last_error_ = plain && directory ? ERROR_DIRECTORY : 0;
  return found;
}

bool Win32Host::directory_exists(const std::string& path) {
  if (path.empty()) return false;
  // A bare drive stands for that drive's current directory. The test looks
  // at the last byte only, as every text test of the tool does.
  std::string probe = path;
  if (probe.back() == ':') {
    probe += ".\\";
  } else if (probe.back() != '\\') {
    probe += '\\';
  }
  // A drive without its medium must fail the call, not ask the user.
  UINT old_mode = ::SetErrorMode(SEM_FAILCRITICALERRORS);
  DWORD attributes = ::GetFileAttributesA(probe.c_str());
  ::SetErrorMode(old_mode);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

std::string Win32Host::find_name_any_case(const std::string& name) {
  // The system's own names ignore case; the search gives the name as stored.
  WIN32_FIND_DATAA data;
  HANDLE h = ::FindFirstFileA(name.c_str(), &data);
  if (h == INVALID_HANDLE_VALUE) return {};
  ::FindClose(h);
  return search_matches(data) ? data.cFileName : std::string();
}

bool Win32Host::make_directory(const std::string& path) {
  if (::CreateDirectoryA(path.c_str(), nullptr)) return true;
  last_error_ = ::GetLastError();
  return false;
}

unsigned long Win32Host::process_id() const {
  return ::GetCurrentProcessId();
}

std::string Win32Host::last_error() const {
  return reason(last_error_);
}

FailureKind Win32Host::last_error_kind() const {
  return kind_of(last_error_);
}

std::vector<std::string> Win32Host::directory_names(const std::string& dir) {
  std::vector<std::string> names;
  WIN32_FIND_DATAA data;
  std::string pattern = dir.empty() ? "*" : dir + "\\*";
  HANDLE h = ::FindFirstFileA(pattern.c_str(), &data);
  if (h == INVALID_HANDLE_VALUE) return names;
  do {
    if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) names.emplace_back(data.cFileName);
  } while (::FindNextFileA(h, &data));
  ::FindClose(h);
  return names;
}

bool Win32Host::rename_file(const std::string& from, const std::string& to) {
  if (::MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING)) return true;
  last_error_ = ::GetLastError();
  return false;
}

std::string Win32Host::url_name_of(const std::string& name) const {
  // File URLs name files in UTF-8; the tool's names are in the ANSI code page.
  if (name.empty()) return name;
  int size = static_cast<int>(name.size());
  std::wstring wide(name.size(), L'\0');
  int n = ::MultiByteToWideChar(CP_ACP, 0, name.data(), size, wide.data(), size);
  if (n <= 0) return name;
  int m = ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), n, nullptr, 0, nullptr, nullptr);
  if (m <= 0) return name;
  std::string utf8(static_cast<size_t>(m), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), n, utf8.data(), m, nullptr, nullptr);
  return utf8;
}

bool Win32Host::remove_file(const std::string& path) {
  if (::DeleteFileA(path.c_str())) return true;
  last_error_ = ::GetLastError();
  return false;
}

std::string directory_prefix(std::string_view pattern, unsigned code_page) {
  size_t end = 0;
  for (size_t i = 0; i < pattern.size(); ++i) {
    char c = pattern[i];
    if (c == '\\' || c == '/' || c == ':') {
      end = i + 1;
    } else if (i + 1 < pattern.size() && ::IsDBCSLeadByteEx(code_page, static_cast<BYTE>(c))) {
      ++i;
    }
  }
  return std::string(pattern.substr(0, end));
}

std::unique_ptr<Host> make_system_host() {
  return std::make_unique<Win32Host>();
}

}  // namespace vantelle
