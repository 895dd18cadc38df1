// The index pages of a library: in the current directory INDEX.HTM, one
// row per post of LST.TXT in listing order (a post listed again shows
// once), and THREAD.HTM, the same rows grouped by thread; in each writer
// directory that holds a listed file, the same two pages of its rows,
// linked from the top pages. The pages are written whole to temporary
// files and renamed over the old ones once all are written, so that an
// interrupted run leaves the old pages.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "index/listing_scan.h"
#include "index/page_file.h"
#include "platform/host.h"

namespace vantelle {

// The bytes of listing lines that writing the pages keeps at a time.
inline constexpr size_t kWindowBytes = 32 << 20;

// The names of the index pages, the same in every directory that has them.
inline constexpr char kIndexPage[] = "INDEX.HTM";
inline constexpr char kThreadPage[] = "THREAD.HTM";

// The INDEX.HTM that lists the post file at `post_path` (as the cut names
// it: a file name, or a writer directory and a file name): the one in the
// file's own directory, so that a page links to it as "INDEX.HTM".
std::string index_page_of(std::string_view post_path, const Host& host);

// True when there is a LST.TXT to write the pages of.
bool listing_exists(Host& host);

// Reads LST.TXT and writes the pages; a missing LST.TXT gives pages
// without rows. Returns 1, or 0 when something failed or the run was
// interrupted (host.interrupt_signal()); `failures` then names each
// failure, and each page that was not written keeps its old version.
// `window_bytes` bounds the listing lines kept at a time.
int write_index_pages(Host& host, std::vector<IndexFailure>& failures,
                      const MadeByRun& made = nullptr, size_t window_bytes = kWindowBytes);

}  // namespace vantelle
