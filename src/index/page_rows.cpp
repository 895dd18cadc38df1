#include "index/page_rows.h"

namespace vantelle {

std::vector<PageRows> index_rows(const ListingScan& scan) {
  std::vector<PageRows> pages(scan.dirs.size() + 1);
  // Sized first: a vector that doubles as it grows would hold twice the rows.
  std::vector<size_t> sizes(pages.size(), 0);
  for (const LineInfo& info : scan.lines) {
    if (info.kind() == RowKind::kHidden) continue;
    ++sizes[0];
    if (info.dir() != 0) ++sizes[info.dir()];
  }
  for (size_t i = 0; i < pages.size(); ++i) pages[i].lines.reserve(sizes[i]);
  uint32_t number = 0;
  for (const LineInfo& info : scan.lines) {
    uint32_t line = number++;
    if (info.kind() == RowKind::kHidden) continue;
    bool post = info.kind() == RowKind::kPost;
    pages[0].lines.push_back(line);
    pages[0].posts += post;
    if (info.dir() == 0) continue;
    pages[info.dir()].lines.push_back(line);
    pages[info.dir()].posts += post;
  }
  return pages;
}

PageRows ThreadOrder::of(const PageRows& index) {
  // Each thread's place on this page, in the order of its first post,
  // and where its rows begin: a counting sort, stable in listing order.
  std::vector<uint32_t> threads;  // by place: the thread
  std::vector<size_t> start;
  for (uint32_t line : index.lines) {
    const LineInfo& info = scan_.lines[line];
    if (info.kind() != RowKind::kPost) continue;
    uint32_t& rank = rank_[info.thread()];
    if (rank == kNone) {
      rank = static_cast<uint32_t>(threads.size());
      threads.push_back(info.thread());
      start.push_back(0);
    }
    ++start[rank];
  }
  size_t at = 0;
  for (size_t& s : start) {
    size_t count = s;
    s = at;
    at += count;
  }
  PageRows rows;
  rows.lines.resize(at);
  rows.posts = at;
  rows.threads = threads.size();
  for (uint32_t line : index.lines) {
    const LineInfo& info = scan_.lines[line];
    if (info.kind() == RowKind::kPost) rows.lines[start[rank_[info.thread()]]++] = line;
  }
  for (uint32_t thread : threads) rank_[thread] = kNone;
  return rows;
}

}  // namespace vantelle
