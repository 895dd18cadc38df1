#include "index/listing_windows.h"

#include <algorithm>
#include <memory>

#include "index/listing_line.h"
#include "io/line_reader.h"
#include "messages/messages.h"

namespace vantelle {

namespace {

// What a row costs the window besides its line: its span and its place.
constexpr size_t kRowCost =
    sizeof(std::pair<size_t, size_t>) + sizeof(std::pair<uint32_t, uint32_t>);

}  // namespace

bool ListingWindows::next(std::string_view* line) {
  if (at_ == spans_.size() && !load()) return false;
  auto [offset, size] = spans_[at_++];
  *line = std::string_view(bytes_.data() + offset, size);
  return true;
}

// The rows from the end of the last window on, up to the budget (and one
// at least, however long its line).
std::vector<ListingWindows::Wanted> ListingWindows::next_rows(size_t* bytes) {
  std::vector<Wanted> wanted;
  size_t size = 0;
  *bytes = 0;
  while (page_ < pages_.size()) {
    const std::vector<uint32_t>& lines = pages_[page_]->lines;
    if (row_ == lines.size()) {
      ++page_;
      row_ = 0;
      continue;
    }
    size_t length = scan_.lines[lines[row_]].length();
    if (!wanted.empty() && size + length + kRowCost > budget_) break;
    wanted.emplace_back(lines[row_], static_cast<uint32_t>(wanted.size()));
    size += length + kRowCost;
    *bytes += length;
    ++row_;
  }
  return wanted;
}

bool ListingWindows::load() {
  size_t bytes = 0;
  std::vector<Wanted> wanted = next_rows(&bytes);
  spans_.assign(wanted.size(), {0, 0});
  // Room for all at once: a string that doubles as it grows would take
  // twice the window for a moment.
  bytes_.clear();
  bytes_.shrink_to_fit();
  bytes_.reserve(bytes);
  at_ = 0;
  std::sort(wanted.begin(), wanted.end());
  return !wanted.empty() && read(wanted);
}

bool ListingWindows::read(const std::vector<Wanted>& wanted) {
  std::unique_ptr<ReadFile> file = host_.open_read(kListingName);
  if (!file) {
    error_ = host_.last_error();
    return false;
  }
  // Lines that are not there or changed length since the scan (another
  // file put in the place of LST.TXT): the rows would not be those it
  // counted. (File identities are no help: some file systems change them
  // at every look.)
  bool same = true;
  LineReader reader(*file, /*split_br=*/false);
  size_t w = 0;
  for (uint32_t number = 0; same && w < wanted.size() && !reader.eof(); ++number) {
    std::string_view line = reader.next_line();
    if (number < wanted[w].first) continue;
    same = LineInfo(RowKind::kHidden, false, false, 0, 0, line.size()).length() ==
           scan_.lines[number].length();
    size_t offset = bytes_.size();
    bytes_.append(line);
    for (; w < wanted.size() && wanted[w].first == number; ++w) {
      spans_[wanted[w].second] = {offset, line.size()};
    }
  }
  if (host_.interrupt_signal()) return false;
  if (reader.failed()) {
    error_ = reader.error();
    return false;
  }
  if (!same || w < wanted.size()) {
    error_ = kListingChanged;
    return false;
  }
  return true;
}

}  // namespace vantelle
