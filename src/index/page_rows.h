// The rows of each index page in the order the page shows them, as line
// numbers of LST.TXT: INDEX.HTM in listing order, THREAD.HTM its posts
// grouped by thread, the threads in the order of their first post there.
// Four bytes a row.
#pragma once

#include <cstdint>
#include <vector>

#include "index/listing_scan.h"

namespace vantelle {

struct PageRows {
  std::vector<uint32_t> lines;
  size_t posts = 0;    // the rows that are posts
  size_t threads = 0;  // THREAD.HTM: its threads
};

// The INDEX.HTM rows of the top page (element 0) and of each writer
// directory (element 1 + its index in scan.dirs).
std::vector<PageRows> index_rows(const ListingScan& scan);

// Makes the THREAD.HTM rows of INDEX.HTM rows, for one page after another.
class ThreadOrder {
 public:
  explicit ThreadOrder(const ListingScan& scan) : scan_(scan), rank_(scan.threads, kNone) {}

  PageRows of(const PageRows& index);

 private:
  static constexpr uint32_t kNone = UINT32_MAX;
  const ListingScan& scan_;
  std::vector<uint32_t> rank_;  // by thread: its place on the page being ordered, or kNone
};

}  // namespace vantelle
