// The listing lines of the rows of a run of pages, in the order the pages
// show them, read again from LST.TXT in passes: each pass keeps the lines
// of the rows that come next, up to a budget of bytes, so that memory stays
// bounded however long the listing is, and a listing shorter than the
// budget is read once more in all.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "index/listing_scan.h"
#include "index/page_rows.h"
#include "platform/host.h"

namespace vantelle {

class ListingWindows {
 public:
  // `pages`: the rows of each page, in the order they are asked for.
  ListingWindows(Host& host, const ListingScan& scan, std::vector<const PageRows*> pages,
                 size_t budget)
      : host_(host), scan_(scan), pages_(std::move(pages)), budget_(budget) {}

  // The line of the next row. False when LST.TXT could not be read again
  // as the scan read it (error() says why; empty after an interrupt).
  bool next(std::string_view* line);
  const std::string& error() const { return error_; }

 private:
  // A row of the window: its line's number, and its place in the window.
  using Wanted = std::pair<uint32_t, uint32_t>;
  // The rows of the next window; `*bytes` gets the bytes of their lines.
  std::vector<Wanted> next_rows(size_t* bytes);
  bool load();
  bool read(const std::vector<Wanted>& wanted);

  Host& host_;
  const ListingScan& scan_;
  std::vector<const PageRows*> pages_;
  size_t budget_;
  size_t page_ = 0, row_ = 0;                     // the first row after the window
  std::vector<std::pair<size_t, size_t>> spans_;  // each row's line in bytes_: offset, size
  size_t at_ = 0;                                 // the next row of the window to give
  std::string bytes_;
  std::string error_;
};

}  // namespace vantelle
