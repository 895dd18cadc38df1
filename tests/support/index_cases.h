// The rows of the -i runs and the index pages they must write: the same
// rows run in-process and as the built binary.
#pragma once

#include <initializer_list>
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
// A thread of THREAD.HTM: its subject (HTML) and its rows.
std::string thread(const std::string& subject, std::initializer_list<Row> list);
// Each row a thread of its own, its title the subject.
std::string threads_of(std::initializer_list<Row> list);

// The pages; `rows` and `threads` are their rows as HTML, `writers` the
// inside of the top page's paragraph of writer links, `heading` a writer
// page's heading ("森野 (mori)").
std::string top_index(const std::string& rows, size_t posts, size_t writers,
                      const std::string& writers_html = "");
std::string top_threads(const std::string& threads, size_t posts, size_t thread_count);
std::string writer_index(const std::string& heading, const std::string& rows, size_t posts);
std::string writer_threads(const std::string& heading, const std::string& threads, size_t posts,
                           size_t thread_count);
// The top pages of posts that each start a thread, without writer links.
FileMap top_pages(std::initializer_list<Row> list, size_t writers);

// A run with -i must give what the same run without -i gives (the same
// console, status and files) and the index pages on top, unless the row
// says otherwise.
struct IndexCase {
  std::string name;
  std::vector<std::string> args;  // "-i" elements are left out for the run without it
  FileMap inputs;
  FileMap pages;            // the index pages the run writes
  int status = -1;          // the run's status; -1: that of the run without -i
  std::string errors = {};  // what standard error holds besides that of the run without -i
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
// Three runs over one log: each post shows once.
void check_repeated_runs(Runner run);
// -i without a file argument: the index of LST.TXT as it stands, or
// status 2 without LST.TXT.
void check_index_alone(Runner run);

}  // namespace vantelle::test
