// An in-memory host for tests and fuzzing: files are strings, directories a
// set of names, the console a string. It can fail on demand: an open that
// fails, a read error after some bytes, a disk that fills up.
#pragma once

#include <map>
#include <set>
#include <string>

#include "platform/host.h"

namespace vantelle {

class MemoryHost : public Host {
 public:
  std::map<std::string, std::string> files;
  std::set<std::string> dirs;
  std::string console;

  // Faults to inject.
  std::set<std::string> fail_open;                // opens of these paths fail
  std::map<std::string, size_t> fail_read_after;  // read error after n bytes
  std::map<std::string, size_t> write_capacity;   // disk full after n bytes
  bool fail_close = false;                        // every close reports failure

  std::unique_ptr<ReadFile> open_read(const std::string& path) override;
  std::unique_ptr<WriteFile> open_write(const std::string& path, OpenMode mode) override;
  std::vector<std::string> find_files(const std::string& pattern) override;
  bool directory_exists(const std::string& path) override { return dirs.count(path) > 0; }
  bool make_directory(const std::string& path) override;
  void console_write(std::string_view text) override { console.append(text); }
  bool is_switch_start(char c) const override { return c == '-'; }
  bool is_separator(char c) const override { return c == '/'; }
  char path_separator() const override { return '/'; }

 private:
  bool parent_exists(const std::string& path) const;
};

// Matches `name` against a pattern of '*' and '?', neither crossing a '/'.
bool wildcard_match(std::string_view pattern, std::string_view name);

}  // namespace vantelle
