// The rows of the -i runs and the index pages they must write: the same
// rows run in-process and as the built binary.
#pragma once

#include <string>
#include <vector>

#include "support/cut_case.h"

namespace vantelle::test {

// A row of an expected page; title and name as HTML text.
struct Row {
  std::string date, href, title, name;
  bool missing = false;
};

inline const Row kRow1 = {"12月24日 15:30:4x", "C2415304.TXT", "一", "森野"};
inline const Row kRow2 = {"12月25日 08:00:0x", "C2508000.TXT", "二", "川端"};

std::string row_html(const Row& r);
std::string rows(std::initializer_list<Row> list);
// The row of a line that is no listing line.
std::string raw_row(const std::string& text);
// The top page; `writers` is the inside of its paragraph of writer links.
std::string top_page(const std::string& rows, const std::string& writers = "");
std::string writer_page(const std::string& dir, const std::string& rows);

// A run with -i must give what the same run without -i gives (the same
// console, status and files) and the index pages on top.
struct IndexCase {
  std::string name;
  std::vector<std::string> args;  // "-i" elements are left out for the run without it
  FileMap inputs;
  FileMap pages;  // the index pages the run writes
};

inline void PrintTo(const IndexCase& c, std::ostream* os) {
  *os << c.name;
}

std::vector<IndexCase> IndexCases();
std::vector<std::string> without_index(const std::vector<std::string>& args);
void expect_pages(const IndexCase& c, const RunResult& with, const RunResult& without);

using Runner = RunResult (*)(const std::vector<std::string>& args, const FileMap& inputs);
// Two runs into one directory, the second with writer directories: its
// index covers the posts of both.
void check_two_runs(Runner run);

}  // namespace vantelle::test
