// The writer list: which directory belongs to which writer, read from
// WRITER.LST, and the choice of a post's directory from its writer's name.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "io/slot_table.h"
#include "platform/host.h"

namespace vantelle {

// One row of WRITER.LST, both fields stored normalised.
struct WriterEntry {
  std::string writer_code;  // the directory name, at most 8 bytes
  std::string writer_name;  // the start of the writer's name, at most 32 bytes
};

// The rows of WRITER.LST in file order, indexed by name: finding the row
// for a post costs the length of the post's name, not the length of the
// list, which may have a million rows.
class WriterList {
 public:
  WriterList() = default;
  WriterList(std::initializer_list<WriterEntry> rows);

  void push_back(WriterEntry row);
  size_t size() const { return rows_.size(); }
  bool empty() const { return rows_.empty(); }
  std::vector<WriterEntry>::const_iterator begin() const { return rows_.begin(); }
  std::vector<WriterEntry>::const_iterator end() const { return rows_.end(); }

  // The first row, in file order, whose writer_name begins `name` (ASCII
  // letters compared without case); null when none does.
  const WriterEntry* first_prefix_of(std::string_view name) const;

  // The name of the file the list was read from.
  const std::string& file_name() const { return file_name_; }
  // True when the list was read as Shift-JIS although its text is also
  // valid EUC-JP: a list saved in EUC-JP too short to be told as such.
  bool may_be_euc_jp() const { return may_be_euc_jp_; }
  void set_source(std::string file_name, bool may_be_euc_jp) {
    file_name_ = std::move(file_name);
    may_be_euc_jp_ = may_be_euc_jp;
  }
  // True once select_writer_dir found a row for a post.
  bool matched() const { return matched_; }
  void note_match() const { matched_ = true; }

 private:
  static uint64_t hash_step(uint64_t h, char c);
  static uint64_t hash_of(std::string_view name);
  // The first row whose name equals `name` with the fold, `h` its hash; or
  // SIZE_MAX.
  size_t find(std::string_view name, uint64_t h) const;

  std::vector<WriterEntry> rows_;
  // The first row of each folded name, by its index in rows_.
  SlotTable<32> first_rows_;
  std::vector<bool> name_lengths_;  // [n]: some row's name is n bytes long
  std::string file_name_;
  bool may_be_euc_jp_ = false;
  // Telling, not state of the list: a lookup through a const list sets it.
  mutable bool matched_ = false;
};

// Reads WRITER.LST from the current directory (or, where names tell case
// apart, the file whose name is that in other letter case); empty when it
// is missing, and then *found, when given, is false. A row whose code would
// put a directory outside the current one is left out and reported.
WriterList load_writer_list(Host& host, bool* found = nullptr);

// The directory prefix (code and separator) for a post by `name`, creating
// the directory when it is missing; empty when no row matches. When the
// directory could not be made because the file system takes no more,
// *full_reason (when given) gets the system's reason.
std::string select_writer_dir(const WriterList& writer_list, std::string_view name, bool debug,
                              Host& host, std::string* full_reason = nullptr);

// The debug listing of the whole writer list.
void dump_writer_list(const WriterList& writer_list, Host& host);

}  // namespace vantelle
