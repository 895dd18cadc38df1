#include "writers/writer_list.h"

#include "io/byte_text.h"
#include "io/decoding_file.h"
#include "io/line_reader.h"
#include "writers/normalize.h"

namespace vantelle {

namespace {

// The list's fields are cut to these sizes before they are normalised.
constexpr size_t kCodeBytes = 8;
constexpr size_t kNameBytes = 32;

void normalize(std::string& text) {
  squeeze_blanks(text);
  to_half_width(text);
}

// The field `text` cut at its first NUL, then to `limit` bytes.
std::string field(std::string_view text, size_t limit) {
  text = text.substr(0, text.find('\0'));
  return std::string(text.substr(0, limit));
}

// Adds the row that `line` ("code:name") stands for, when it has both.
void add_row(WriterList& list, std::string_view line) {
  size_t colon = line.find(':');
  if (colon == std::string_view::npos) return;
  WriterEntry row{field(line.substr(0, colon), kCodeBytes),
                  field(line.substr(colon + 1), kNameBytes)};
  normalize(row.writer_code);
  normalize(row.writer_name);
  if (!row.writer_code.empty() && !row.writer_name.empty()) list.push_back(std::move(row));
}

}  // namespace

WriterList load_writer_list(Host& host) {
  WriterList list;
  TextEncoding encoding;
  std::unique_ptr<ReadFile> file = open_decoding(host, "WRITER.LST", &encoding);
  if (!file) return list;
  LineReader reader(*file, /*split_br=*/false);
  std::string line;
  while (!reader.eof()) {
    reader.read_line(line);
    // A list that cannot be read keeps the rows read before the failure.
    if (reader.failed()) break;
    add_row(list, line);
  }
  return list;
}

std::string select_writer_dir(const WriterList& writer_list, std::string_view name, bool debug,
                              Host& host) {
  std::string key(name);
  normalize(key);
  for (const WriterEntry& row : writer_list) {
    if (!fold_starts_with(key, row.writer_name)) continue;
    std::string dir = row.writer_code;
    if (debug) {
      host.print({"--DEBUG : hit writer [", row.writer_name, "]  code [", dir, "]\n"});
    }
    std::string on_disk = host.file_name_of(dir);
    if (!host.directory_exists(on_disk)) {
      // A failure shows later, when the post file cannot be created in it.
      host.make_directory(on_disk);
      if (debug) host.print({"--DEBUG : mkdir [", dir, "]\n"});
    }
    return dir + host.path_separator();
  }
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
