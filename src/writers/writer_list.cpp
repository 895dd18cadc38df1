#include "writers/writer_list.h"

namespace vantelle {

WriterList load_writer_list(Host&) {
  return {};
}

std::string select_writer_dir(const WriterList&, std::string_view, bool, Host&) {
  return {};
}

void dump_writer_list(const WriterList& writer_list, Host& host) {
  host.print({"\n--DEBUG : writer_list_no = ", std::to_string(writer_list.size()), "\n\n",
              "--DEBUG : writer_list\n"});
  for (const WriterEntry& row : writer_list) {
    host.print({"          [", row.writer_code, "][", row.writer_name, "]\n"});
  }
  host.print({"\n"});
}

}  // namespace vantelle
