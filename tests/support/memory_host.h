// An in-memory host for tests and fuzzing: files are strings, directories a
// set of names, the console and standard error strings. It can fail on
// demand: an open that fails, a read error after some bytes, a disk that
// fills up, or the n-th call of one kind (open, read, write, close) over all
// files. Its reasons for failures are fixed texts, those of a POSIX system
// in the C locale.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/host.h"

namespace vantelle {

// The kinds of host call that can be made to fail at their n-th call.
enum class HostCall { kOpen, kRead, kWrite, kClose };

class MemoryHost : public Host {
 public:
  std::map<std::string, std::string> files;
  std::set<std::string> dirs;
  std::string console;
  std::string errors;  // standard error

  // The current directory: the path of its files from the root, "" for the
  // root, where a host starts (so "a" and "/a" are one file until the run
  // moves).
  std::string cwd;
  // What standard input holds: the first open_stdin takes it all, as a
  // pipe would be read. Its identity is the file it stands for, or empty.
  std::string stdin_data;
  std::string stdin_identity;

  // The console is a terminal (log text shows its control bytes as "^X").
  bool terminal = false;
  // The console fails with this reason after it took this many bytes;
  // an empty reason is a reader that went away (a closed pipe).
  size_t console_capacity = SIZE_MAX;
  std::string console_fault = "No space left on device";

  // Every path the run asked to open for writing or to make as a directory,
  // whether or not that succeeded.
  std::set<std::string> write_paths;
  std::set<std::string> mkdir_paths;

  // Faults to inject.
  std::set<std::string> fail_open;                // opens of these paths fail
  std::map<std::string, size_t> fail_read_after;  // read error after n bytes
  std::map<std::string, size_t> write_capacity;   // disk full after n bytes
  bool fail_close = false;                        // every close reports failure
  // The disk is full once writes added this many bytes, over all files;
  // a full disk makes no directory either.
  size_t disk_room = SIZE_MAX;
  // What a full disk (write_capacity, disk_room) means for the run: kOther
  // makes it a failure of that one file, as most failures are.
  FailureKind full_kind = FailureKind::kFull;
  // Every open for writing and every new directory fails, as on a file
  // system mounted read-only.
  bool read_only = false;
  // Names that differ in ASCII letter case only reach one file or
  // directory, which keeps the spelling it was made with (FAT, NTFS).
  bool fold_case = false;

  // Files opened for reading from now on are read in place, as a mapping
  // would be, in runs of at most this many bytes; 0 reads them with read.
  size_t in_place_run = 0;
  // When set, the size of every write, by path.
  bool record_writes = false;
  std::map<std::string, std::vector<size_t>> write_sizes;

  // The process id the host gives.
  unsigned long pid = 4242;

  // Identities as some FUSE file systems give them: a new one at every
  // lookup, so that no two lookups of one file agree.
  bool unstable_identities = false;

  // Raises SIGINT `interrupt_after_writes` writes (counting from 1, over
  // all files) into the run; 0 never does. It is the process's one note of
  // an interrupt, which a real signal sets: a host clears it when it is
  // made and when it goes, so that each test starts without one.
  size_t interrupt_after_writes = 0;

  MemoryHost() { clear_interrupt(); }
  ~MemoryHost() override { clear_interrupt(); }
  MemoryHost(const MemoryHost&) = delete;
  MemoryHost& operator=(const MemoryHost&) = delete;

  // Fails the `fail_nth`-th call (counting from 1) of kind `fail_call`,
  // whatever file it is on; 0 fails none. A failed read reports a device
  // error, a failed write stores nothing. Opens for reading and for writing
  // count together, and only those that would succeed otherwise.
  HostCall fail_call = HostCall::kOpen;
  size_t fail_nth = 0;
  // The call that was failed, once it was: its path, and whether it was an
  // open for reading or a read.
  bool nth_failed = false;
  std::string nth_failed_path;
  bool nth_failed_reading = false;
  size_t nth_failed_offset = 0;  // for a read: the bytes of the file read before it

  std::unique_ptr<ReadFile> open_read(const std::string& path) override;
  std::unique_ptr<WriteFile> open_write(const std::string& path, OpenMode mode,
                                        bool* exists = nullptr) override;
  std::vector<std::string> find_files(const std::string& pattern) override;
  std::unique_ptr<ReadFile> open_stdin() override;
  bool change_directory(const std::string& path) override;
  std::string absolute_path(const std::string& path) override;
  bool directory_exists(const std::string& path) override;
  std::string file_identity(const std::string& path) override;
  std::vector<std::string> directory_names(const std::string& dir) override;
  bool rename_file(const std::string& from, const std::string& to) override;
  bool remove_file(const std::string& path) override;
  bool make_directory(const std::string& path) override;
  std::string find_name_any_case(const std::string& name) override;
  unsigned long process_id() const override { return pid; }
  std::string last_error() const override { return last_error_; }
  FailureKind last_error_kind() const override { return last_error_kind_; }
  void console_write(std::string_view text) override;
  bool console_is_terminal() const override { return terminal; }
  std::string console_error() const override { return console_failed_ ? console_fault : ""; }
  void error_write(std::initializer_list<Text> parts) override;
  bool is_switch_start(char c) const override { return c == '-'; }
  bool is_separator(char c) const override { return c == '/'; }
  char path_separator() const override { return '/'; }

  // Counts a call of `kind` on `path`; true when this one is to fail.
  bool next_call_fails(HostCall kind, const std::string& path, bool reading);
  // How many calls of `kind` were counted so far.
  size_t calls(HostCall kind) const { return calls_[static_cast<int>(kind)]; }
  // The identity that a lookup of the file at `path` (in normal form) gives.
  std::string identity_of(const std::string& path);
  // The path from the root of what `path` names from the current directory,
  // in normal form: the key of `files` and `dirs`.
  std::string key(std::string_view path) const;
  // The bytes a write of `size` more bytes may add to a file now holding
  // `held` of its `capacity`; fewer than `size` when the disk is full.
  size_t room_for(size_t size, size_t held, size_t capacity);

  // `path` as the host stores it: in normal form, and under fold_case
  // each part spelled as the file or directory it reaches was made.
  std::string stored(std::string_view path) const;

 private:
  bool parent_exists(const std::string& path) const;
  bool parent_is_file(const std::string& path) const;
  bool fail(const char* reason, FailureKind kind = FailureKind::kOther) {
    last_error_ = reason;
    last_error_kind_ = kind;
    return false;
  }

  size_t calls_[4] = {0, 0, 0, 0};
  std::string last_error_;
  FailureKind last_error_kind_ = FailureKind::kOther;
  bool console_failed_ = false;
  size_t lookups_ = 0;
};

// `path` without "." components and repeated '/': paths that reach one
// file in the in-memory host.
std::string normal_path(std::string_view path);

// Matches the file `name` (a key of MemoryHost::files) against `pattern` of
// '*' and '?', neither crossing a '/', in time proportional to the product
// of the two lengths at most. The pattern may hold "." parts and repeated
// '/'; on a match `*spelled` is the file's path as the pattern spells it, as
// a directory search gives it ("./a.log" for "./*.log").
bool wildcard_match(std::string_view pattern, std::string_view name, std::string* spelled);

}  // namespace vantelle
