// Opens the files a cut writes: post files, LST.TXT and JUNK.TXT. Under -u
// their text is converted from CP932 to UTF-8 as it is written.
#pragma once

#include <memory>
#include <string>

#include "cutting/run_state.h"

namespace vantelle {

// Null when the file cannot be opened; see Host::open_write for `exists`.
std::unique_ptr<WriteFile> open_output(Host& host, bool utf8, const std::string& path,
                                       OpenMode mode, bool* exists = nullptr);

// The same for the run's outputs, in UTF-8 under -u.
inline std::unique_ptr<WriteFile> open_output(RunState& st, const std::string& path, OpenMode mode,
                                              bool* exists = nullptr) {
  return open_output(st.host, st.opt_flags & OPT_UTF8, path, mode, exists);
}

}  // namespace vantelle
