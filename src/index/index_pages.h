// The index pages of a library: INDEX.HTM in the current directory, one row
// per LST.TXT line in listing order, and one INDEX.HTM in each writer
// directory for its rows, linked from the top page. Each page is written to
// a temporary file and renamed over the old one, so that a reader never sees
// half a page.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host.h"

namespace vantelle {

// Why writing the index pages failed: the file, and the system's reason
// (empty when it gave none).
struct IndexFailure {
  std::string path;
  std::string reason;
};

// Appends `text` to `out` as HTML text: '<', '>', '"' and a '&' that begins
// no character reference are escaped; references ("&lt;", "&#39;") stay as
// written, so that what the board showed as text stays text.
void append_escaped(std::string& out, std::string_view text);

// The date that a post file's name holds, as the page shows it: month code,
// day, hour, minute and the tens of the seconds ("C2415304.TXT" gives
// "12月24日 15:30:4x"). Empty when the name is not of that form.
std::string date_of(std::string_view file);

// Tells whether the run made the file at a path (as the file system names
// it): such a file needs no look on the disk.
using MadeByRun = std::function<bool(std::string_view path)>;

// Reads LST.TXT once and writes the pages. A missing LST.TXT gives a page
// without rows. Returns 1, or 0 when something failed; `failures` then
// names each failure, and each page that failed keeps its old version.
int write_index_pages(Host& host, std::vector<IndexFailure>& failures,
                      const MadeByRun& made = nullptr);

}  // namespace vantelle
