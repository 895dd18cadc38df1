// The writer list: which directory belongs to which writer, read from
// WRITER.LST, and the choice of a post's directory from its writer's name.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/host.h"

namespace vantelle {

// One row of WRITER.LST, both fields stored normalised.
struct WriterEntry {
  std::string writer_code;  // the directory name, at most 8 bytes
  std::string writer_name;  // the start of the writer's name, at most 32 bytes
};

using WriterList = std::vector<WriterEntry>;

// Reads WRITER.LST from the current directory (or, where names tell case
// apart, the file whose name is that in other letter case); empty when it
// is missing, and then *found, when given, is false. A row whose code would
// put a directory outside the current one is left out and reported.
WriterList load_writer_list(Host& host, bool* found = nullptr);

// The directory prefix (code and separator) for a post by `name`, creating
// the directory when it is missing; empty when no row matches.
std::string select_writer_dir(const WriterList& writer_list, std::string_view name, bool debug,
                              Host& host);

// The debug listing of the whole writer list.
void dump_writer_list(const WriterList& writer_list, Host& host);

}  // namespace vantelle
