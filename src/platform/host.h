// The host services the tool needs: file streams, the directory search, the
// directory test and creation, the console and standard error. Everything
// that differs between hosts lives behind this interface.
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/interrupts.h"

namespace vantelle {

// Where a piece of console text comes from, which decides how it is shown.
enum class TextKind {
  kOwn,   // the tool's own Shift-JIS text
  kLog,   // Shift-JIS text from a log or WRITER.LST: on a terminal, its
          // control bytes are shown as "^X" so that a log cannot drive it
  kName,  // a name from the host (command line, directory search), in the
          // host's own encoding: shown as it is, never converted
};

// A piece of console text and where it comes from; plain strings are the
// tool's own text.
struct Text {
  template <typename T>
  requires std::convertible_to<const T&, std::string_view> Text(const T& t) : text(t) {}
  Text(std::string_view t, TextKind k) : text(t), kind(k) {}

  std::string_view text;
  TextKind kind = TextKind::kOwn;
};

inline Text log_text(std::string_view text) {
  return {text, TextKind::kLog};
}
inline Text host_name(std::string_view text) {
  return {text, TextKind::kName};
}

// `text` with each C0 control byte but LF, and DEL, shown as '^' and a
// letter ("^[" for ESC), as `cat -v` does.
std::string show_controls(std::string_view text);

enum class ReadStatus { kData, kEnd, kError };

// What a failed write, or a failed creation of a file or directory, means
// for the run.
enum class FailureKind {
  kOther,  // this file failed; others may still be made
  kFull,   // the file system is full, over quota or read-only, or the file
           // size limit is reached: no later file fares better
};

// The reason a read gives when the file ends short of its length at open.
inline constexpr char kCutShort[] = "the file was cut short while it was read";

// A file opened for reading. It yields at most the bytes the file held when
// it was opened, so reading a file that the run is appending to always ends.
class ReadFile {
 public:
  virtual ~ReadFile() = default;
  // Reads up to `size` bytes into `buf`. kData with *got > 0, kEnd at the
  // end of the file (or once the run is interrupted), kError on a failure
  // of the device or when the file ends short of its length at open.
  virtual ReadStatus read(char* buf, size_t size, size_t* got) = 0;
  // The system's reason for the last failed read; empty when it gave none.
  virtual std::string error() const { return {}; }

  // True when the host holds the file's bytes in memory (a mapping of a
  // regular file): they are then taken where they lie, with read_in_place
  // instead of read, and never copied.
  virtual bool in_place() const { return false; }
  // The next bytes of the file, at most `size` of them, where they lie
  // (*data). Each run directly follows the one before in memory, so all runs
  // handed out form one block; they stay readable while the file is open.
  // Results as read.
  virtual ReadStatus read_in_place(size_t size, const char** data, size_t* got) {
    (void)size, (void)data;
    *got = 0;
    return ReadStatus::kError;
  }
  // The bytes before `offset` will not be needed again: the host may drop
  // them from memory (looking at them again costs a new read, nothing more).
  virtual void release_before(size_t offset) { (void)offset; }
  // Names the file itself, as WriteFile::identity does; empty when the host
  // cannot tell.
  virtual std::string identity() const { return {}; }
  // How many bytes from the file's start, of those handed out in place, are
  // still the file's own: all of them, unless another program cut the file
  // short after they were handed out. The bytes past that only stand in for
  // the lost ones (they read as zeros) and are no text of the file.
  virtual size_t intact_length() const { return SIZE_MAX; }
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
  // The system's reason for the last failed write or close; empty when it
  // gave none.
  virtual std::string error() const { return {}; }
  // What that failure means for the run.
  virtual FailureKind error_kind() const { return FailureKind::kOther; }
};

// kCreateNew makes a new file and fails when `path` exists already.
enum class OpenMode { kTruncate, kAppend, kCreateNew };

class Host {
 public:
  virtual ~Host() = default;

  // Opens `path` for reading in binary mode; null when it cannot be opened.
  virtual std::unique_ptr<ReadFile> open_read(const std::string& path) = 0;
  // Opens `path` for binary writing as `mode` says; null when it cannot be
  // opened. A kCreateNew open that fails because `path` exists sets
  // *exists, so that the caller can look at the file that is there.
  virtual std::unique_ptr<WriteFile> open_write(const std::string& path, OpenMode mode,
                                                bool* exists = nullptr) = 0;

  // The regular files that a file argument names, in the host's order.
  // When there is none, last_error() says why: the system's reason for a
  // plain name (no such file, a directory, a name too long), or empty for a
  // pattern that matched nothing.
  virtual std::vector<std::string> find_files(const std::string& pattern) = 0;
  // True exactly when `path` names an existing directory. Never prompts.
  virtual bool directory_exists(const std::string& path) = 0;
  virtual bool make_directory(const std::string& path) = 0;
  // The name of a file in the current directory that equals `name` with
  // ASCII letter case ignored (the first in byte order when there are
  // several), or empty when there is none.
  virtual std::string find_name_any_case(const std::string& name) = 0;
  // The identity of the existing file at `path` (as WriteFile::identity),
  // or empty when there is none.
  virtual std::string file_identity(const std::string& path) = 0;
  // The name the file system gives a writer directory whose code is the
  // CP932 text `code`: the code in the host's file-name encoding, or the
  // code itself where that is CP932 or the code does not convert.
  virtual std::string file_name_of(std::string_view code) { return std::string(code); }
  // The names of the entries of directory `dir` ("" for the current one)
  // that are not directories, in the host's order; empty when it cannot be
  // read. One look at a directory instead of one per file.
  virtual std::vector<std::string> directory_names(const std::string& dir) = 0;
  // Puts the file `from` in the place of `to`, replacing a file there in
  // one step: a reader of `to` sees the old file or the new one, never a
  // part. False when it could not be done.
  virtual bool rename_file(const std::string& from, const std::string& to) = 0;
  // Removes the file `path`; false when it could not be removed.
  virtual bool remove_file(const std::string& path) = 0;
  // The bytes a browser asks the file system for to reach the file named
  // `name`, before percent-encoding: the name's own bytes where names are
  // bytes, its UTF-8 form where the file system holds characters.
  virtual std::string url_name_of(const std::string& name) const { return name; }

  // Standard input as a file to read: streamed, never in place. When it is
  // a regular file it yields at most the bytes it held at open, from where
  // it stood; its identity is that file's, or empty. Null when it cannot be
  // read.
  virtual std::unique_ptr<ReadFile> open_stdin() = 0;
  // Makes `path` the current directory: every relative path from then on
  // starts there. False when it cannot be.
  virtual bool change_directory(const std::string& path) = 0;
  // A path that names what `path` names now, whatever the current directory
  // becomes; empty when the host cannot tell.
  virtual std::string absolute_path(const std::string& path) = 0;
  // Makes the directory `path` with every missing directory above it. True
  // when it is a directory now; else *failed is the one that could not be
  // made, and last_error() says why.
  virtual bool make_directories(const std::string& path, std::string* failed);

  // A number that no other process running at the same time has (the
  // process id): files this run makes under a name of its own use it.
  virtual unsigned long process_id() const = 0;

  // The system's reason why the last failed open_read, open_write,
  // make_directory, find_files, open_stdin, change_directory or
  // absolute_path failed, in the host's own encoding.
  virtual std::string last_error() const { return {}; }
  // What the last failed open_write or make_directory means for the run.
  virtual FailureKind last_error_kind() const { return FailureKind::kOther; }

  // The one console writer. Takes Shift-JIS text with "\n" line ends.
  virtual void console_write(std::string_view text) = 0;
  // Writes a name in the host's own encoding to the console, as it is.
  virtual void console_write_name(std::string_view name) { console_write(name); }
  virtual void console_flush() {}
  // True when the console is a terminal (control bytes of log text are
  // then shown as "^X").
  virtual bool console_is_terminal() const { return false; }
  // Why writing the console failed, once it did; empty while it has not.
  // A reader that went away (a closed pipe) is no failure: the console
  // then takes text silently.
  virtual std::string console_error() const { return {}; }

  // Writes one diagnostic line, the concatenation of `parts` and a line
  // end, to standard error. What the console holds is written out first, so
  // that the line shows after the text it is about.
  virtual void error_write(std::initializer_list<Text> parts) = 0;

  // The signal (SIGINT, SIGTERM, SIGHUP; Ctrl-C on Windows) that asked the
  // run to stop, or 0: the process's one note of it, whichever host raised
  // it. A blocked read or write of the host gives up once it is set.
  int interrupt_signal() const { return vantelle::interrupt_signal(); }

  // True when an argument starting with `c` is an option argument.
  virtual bool is_switch_start(char c) const = 0;
  // True when `c` separates the parts of a path on this host.
  virtual bool is_separator(char c) const = 0;
  // The separator the tool puts between a directory and a file name.
  virtual char path_separator() const = 0;
  // True when the file system drops `c` from the end of a name (Windows:
  // '.' and ' '), so that "mori." names the directory "mori".
  virtual bool drops_at_name_end(char c) const {
    (void)c;
    return false;
  }

  // Writes the concatenation of `parts` to the console, each as its kind
  // says.
  void print(std::initializer_list<Text> parts) {
    for (const Text& part : parts) {
      if (part.kind == TextKind::kName) {
        console_write_name(part.text);
      } else if (part.kind == TextKind::kLog && console_is_terminal()) {
        console_write(show_controls(part.text));
      } else {
        console_write(part.text);
      }
    }
  }

 protected:
  // make_directories over the directories whose paths end at `ends` (the
  // separators between the components, then the path's end).
  bool make_directories_at(const std::string& path, const std::vector<size_t>& ends,
                           std::string* failed);
};

}  // namespace vantelle
