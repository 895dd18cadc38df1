#include "cutting/output_file.h"

#include "encoding/recoding_file.h"

namespace vantelle {

std::unique_ptr<WriteFile> open_output(RunState& st, const std::string& path, OpenMode mode,
                                       bool* exists) {
  std::unique_ptr<WriteFile> file = st.host.open_write(path, mode, exists);
  if (file && (st.opt_flags & OPT_UTF8)) file = utf8_file(std::move(file));
  return file;
}

}  // namespace vantelle
