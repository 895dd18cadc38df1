// The host services the tool needs: file streams, the directory search, the
// directory test and creation, and the console. Everything that differs
// between hosts lives behind this interface.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vantelle {

enum class ReadStatus { kData, kEnd, kError };

// A file opened for reading. It yields at most the bytes the file held when
// it was opened, so reading a file that the run is appending to always ends.
class ReadFile {
 public:
  virtual ~ReadFile() = default;
  // Reads up to `size` bytes into `buf`. kData with *got > 0, kEnd at the
  // end of the file, kError on a failure of the device.
  virtual ReadStatus read(char* buf, size_t size, size_t* got) = 0;
};

// A file opened for writing, unbuffered; OutStream buffers in front of it.
class WriteFile {
 public:
  virtual ~WriteFile() = default;
  // Writes all `size` bytes; false when not all of them could be written.
  virtual bool write(const char* data, size_t size) = 0;
  // Closes the file; false when the close reported a failure.
  virtual bool close() = 0;
  // Names the file itself, whatever path reached it: two open files with
  // the same identity are one file. Empty when the host cannot tell.
  virtual std::string identity() const { return {}; }
};

enum class OpenMode { kTruncate, kAppend };

class Host {
 public:
  virtual ~Host() = default;

  // Opens `path` for reading in binary mode; null when it cannot be opened.
  virtual std::unique_ptr<ReadFile> open_read(const std::string& path) = 0;
  // Creates `path` (truncating it, or appending to it) for binary writing;
  // null when it cannot be opened.
  virtual std::unique_ptr<WriteFile> open_write(const std::string& path, OpenMode mode) = 0;

  // The regular files that a file argument names, in the host's order.
  virtual std::vector<std::string> find_files(const std::string& pattern) = 0;
  // True exactly when `path` names an existing directory. Never prompts.
  virtual bool directory_exists(const std::string& path) = 0;
  virtual bool make_directory(const std::string& path) = 0;
  // The identity of the existing file at `path` (as WriteFile::identity),
  // or empty when there is none.
  virtual std::string file_identity(const std::string& path) = 0;
  // The name the file system gives a writer directory whose code is the
  // CP932 text `code`: the code in the host's file-name encoding, or the
  // code itself where that is CP932 or the code does not convert.
  virtual std::string file_name_of(std::string_view code) { return std::string(code); }

  // The one console writer. Takes Shift-JIS text with "\n" line ends.
  virtual void console_write(std::string_view text) = 0;
  virtual void console_flush() {}

  // True when an argument starting with `c` is an option argument.
  virtual bool is_switch_start(char c) const = 0;
  // True when `c` separates the parts of a path on this host.
  virtual bool is_separator(char c) const = 0;
  // The separator the tool puts between a directory and a file name.
  virtual char path_separator() const = 0;

  // Writes the concatenation of `parts` to the console.
  void print(std::initializer_list<std::string_view> parts) {
    for (std::string_view part : parts) console_write(part);
  }
};

}  // namespace vantelle
